// The browser side that the web tests and the web benchmark share: a static server on the
// loopback for the pages, and Debian's Chromium, headless, with WebGL 2 on the CPU.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

function serve(root) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = path.join(root, name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- Chromium ---

function chromiumPath() {
  // Debian's /usr/bin/chromium is a wrapper script; the binary behind it starts the same.
  for (const p of ['/usr/lib/chromium/chromium', '/usr/bin/chromium'])
    if (fs.existsSync(p))
      return p;
  throw new Error('no chromium: run scripts/bootstrap.sh web');
}

async function launch(userDataDir, extraArgs) {
  const args = [
    '--headless=new',
    // WebGL 2 through the CPU: there is no GPU on a CI machine.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-default-apps', '--mute-audio',
    '--window-size=1920,1200',
    ...extraArgs,
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0)
    args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir, args,
                            defaultViewport: { width: 1920, height: 1200 } });
}

module.exports = { serve, launch };
