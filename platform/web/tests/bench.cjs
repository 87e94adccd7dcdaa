#!/usr/bin/env node
// Whole frames in a page: the frames benchmark (bench/frames.cpp, built by `make bench-web`)
// for W0, W1 and W2 in headless Chromium, WebGL 2 in software (SwiftShader). Prints the
// benchmark's own lines. Figures, never a verdict.
//
//   node platform/web/tests/bench.cjs PAGES_DIR [WORKLOAD:FRAMES...]     (default W0:1000 W1:300 W2:60)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('./browser.cjs');

async function main() {
  const [pagesDir, ...runs] = process.argv.slice(2);
  if (!pagesDir)
    throw new Error('usage: bench.cjs PAGES_DIR [WORKLOAD:FRAMES...]');
  const server = await serve(path.resolve(pagesDir));
  const base = `http://127.0.0.1:${server.address().port}`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-chromium-'));
  // The loop waits for the browser's animation frames: unpaced, they come as fast as it draws.
  const browser = await launch(userDataDir, ['--disable-gpu-vsync', '--disable-frame-rate-limit']);
  try {
    for (const run of runs.length ? runs : ['W0:1000', 'W1:300', 'W2:60']) {
      const [workload, frames] = run.split(':');
      const tab = await browser.newPage();
      const lines = [];
      tab.on('console', (m) => lines.push(m.text()));
      await tab.goto(`${base}/frames.html?args=${workload}+${frames}`);
      await tab.waitForFunction(() => window.ryxExitStatus !== undefined,
                                { timeout: 600000, polling: 200 });
      for (const line of lines)
        console.log(`web ${line}`);
      await tab.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
