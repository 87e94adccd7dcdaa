#!/usr/bin/env node
// Pages of a user's own program built from the web kit (tests/e2e/web_kit.sh), in headless
// Chromium: each runs without a console error; full screen asked at start is granted at the first
// click; S offers a screenshot as a download, which the browser saves as a PNG; and a program
// that aborts makes the page say so instead of "Running".
//
//   node platform/web/tests/kit.cjs CMAKE_PAGE EMCC_PAGE [SUBDIRECTORY_PAGE]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('./browser.cjs');

const pages = process.argv.slice(2);
if (pages.length < 2 || pages.length > 3) {
  console.error('usage: kit.cjs CMAKE_PAGE EMCC_PAGE [SUBDIRECTORY_PAGE]');
  process.exit(2);
}
const TIMEOUT_MS = 60000;

function assert(ok, message) {
  if (!ok)
    throw new Error(message);
}

async function open(browser, base, page, query) {
  const tab = await browser.newPage();
  const log = { out: [], err: [] };
  tab.on('console', (m) => (m.type() === 'error' ? log.err : log.out).push(m.text()));
  tab.on('pageerror', (e) => log.err.push('page error: ' + e.message));
  tab.on('requestfailed', (r) => log.err.push('request failed: ' + r.url()));
  await tab.goto(`${base}/${page}${query || ''}`, { waitUntil: 'load' });
  return { tab, log };
}
const waitFor = (tab, fn, arg) => tab.waitForFunction(fn, { timeout: TIMEOUT_MS, polling: 50 }, arg);
const statusText = (tab) => tab.evaluate(() => document.getElementById('status').textContent);

// Every download the browser starts, with the file it wrote once complete.
async function watchDownloads(browser, dir) {
  const session = await browser.target().createCDPSession();
  const seen = [];
  await session.send('Browser.setDownloadBehavior',
                     { behavior: 'allowAndName', downloadPath: dir, eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (e) => seen.push({ guid: e.guid, name: e.suggestedFilename }));
  session.on('Browser.downloadProgress', (e) => {
    const d = seen.find((s) => s.guid === e.guid);
    if (d && e.state === 'completed')
      d.file = path.join(dir, e.guid);
  });
  return seen;
}

async function runPage(ctx, file) {
  const { tab, log } = await open(ctx.browser, ctx.base, file, '');
  await waitFor(tab, () => (window.Module.ryxFrames | 0) >= 2);
  assert(log.out.includes('fullscreen asked: 1'), 'ryx_set_fullscreen(true) returns true: ' + log.out);
  assert(await tab.evaluate(() => document.fullscreenElement === null), 'no full screen before a click');
  await tab.click('#canvas');
  await waitFor(tab, () => document.fullscreenElement === document.getElementById('canvas'));

  const before = ctx.downloads.length;
  await tab.keyboard.press('s');
  await waitFor(tab, () => true);
  const deadline = Date.now() + TIMEOUT_MS;
  while (!(ctx.downloads.length > before && ctx.downloads[before].file) && Date.now() < deadline)
    await new Promise((r) => setTimeout(r, 50));
  const download = ctx.downloads[before];
  assert(log.out.includes('download: 1'), 'ryx_offer_download returns true: ' + log.out);
  assert(download && download.file, 'a download seen and completed');
  assert(download.name === 'kit-shot.png', 'named after the file: ' + download.name);
  const bytes = fs.readFileSync(download.file);
  assert(bytes.subarray(1, 4).toString() === 'PNG', 'the download is the PNG the program saved');

  await tab.keyboard.press('Escape');
  await waitFor(tab, () => window.ryxExitStatus !== undefined);
  assert(await tab.evaluate(() => window.ryxExitStatus) === 0, 'exit status 0');
  assert(log.err.length === 0, 'console errors: ' + JSON.stringify(log.err));
  await tab.close();
}

async function abortingPage(ctx, file) {
  const { tab } = await open(ctx.browser, ctx.base, file, '?args=--abort');
  await waitFor(tab, () => /stopped/.test(document.getElementById('status').textContent));
  const text = await statusText(tab);
  assert(/^The program stopped: .*abort/i.test(text), 'the page names the abort: ' + text);
  assert(await tab.evaluate(() => document.getElementById('status').className) === 'failed',
         'shown as a failure');
  await tab.close();
}

async function main() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-kit-chromium-'));
  const downloadDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-kit-downloads-'));
  const browser = await launch(userDataDir, []);
  let failed = 0;
  try {
    const downloads = await watchDownloads(browser, downloadDir);
    for (const [i, page] of pages.entries()) {
      const server = await serve(path.dirname(path.resolve(page)));
      const ctx = { browser, base: `http://127.0.0.1:${server.address().port}`, downloads };
      const file = path.basename(page);
      const checks = [['runs, full screen on a click, a download on S', runPage]];
      if (i === 0)
        checks.push(['an abort is reported on the page', abortingPage]);
      for (const [name, fn] of checks) {
        try {
          await fn(ctx, file);
          console.log(`ok   ${file}: ${name}`);
        } catch (e) {
          failed++;
          console.log(`FAIL ${file}: ${name}\n     ${e.message}`);
        }
      }
      server.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
    fs.rmSync(downloadDir, { recursive: true, force: true });
  }
  console.log(failed ? `kit: ${failed} failed` : 'kit: every page passed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
