#!/usr/bin/env node
// The web build's tests: every page of build/web in headless Chromium, through puppeteer-core.
//
//   node platform/web/tests/run.cjs PAGES_DIR DESKTOP_SCENE [NAME...]
//
// PAGES_DIR is what `make web` built; DESKTOP_SCENE the desktop build of platform/web/scene.c, run for
// the pixels and errors the pages must match (it needs a display: `make test-web` gives it one).
// NAMEs pick tests by name. Ends with the line "N passed, N failed".
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, launch } = require('./browser.cjs');

const [pagesDir, desktopScene, ...only] = process.argv.slice(2);
if (!pagesDir || !desktopScene) {
  console.error('usage: run.cjs PAGES_DIR DESKTOP_SCENE [NAME...]');
  process.exit(2);
}

// What a pixel of the page may differ from the desktop's, per channel (docs/platforms.md: The web).
const PIXEL_TOLERANCE = 2;
const TIMEOUT_MS = 60000;

// A page with what it printed and every error the browser reported.
async function open(ctx, page, query, before) {
  const tab = await ctx.browser.newPage();
  const log = { out: [], err: [] };
  ctx.log = log;
  tab.on('console', (m) => (m.type() === 'error' ? log.err : log.out).push(m.text()));
  tab.on('pageerror', (e) => log.err.push('page error: ' + e.message));
  tab.on('requestfailed', (r) => log.err.push('request failed: ' + r.url()));
  if (before)
    await tab.evaluateOnNewDocument(before);
  await tab.goto(`${ctx.base}/${page}${query || ''}`, { waitUntil: 'load' });
  return { tab, log };
}

function waitFor(tab, predicate, arg) {
  return tab.waitForFunction(predicate, { timeout: TIMEOUT_MS, polling: 50 }, arg);
}
const framesShown = (tab, n) => waitFor(tab, (k) => (window.Module.ryxFrames | 0) >= k, n);
const programEnded = (tab) => waitFor(tab, () => window.ryxExitStatus !== undefined);
const exitStatus = (tab) => tab.evaluate(() => window.ryxExitStatus);
const statusText = (tab) => tab.evaluate(() => document.getElementById('status').textContent);

// Runs after the page's lines have reached the console: one frame more.
async function settle(tab) {
  const n = await tab.evaluate(() => window.Module.ryxFrames | 0);
  await framesShown(tab, n + 2);
}

function assert(ok, message) {
  if (!ok)
    throw new Error(message);
}
function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  assert(a === e, `${what}: got ${a}, expected ${e}`);
}
function assertNoErrors(log) {
  assert(log.err.length === 0, 'console errors: ' + JSON.stringify(log.err));
}

// --- The desktop side ---

function desktop(args) {
  return execFileSync(desktopScene, args, { encoding: 'latin1', stdio: ['ignore', 'pipe', 'pipe'] });
}

function desktopFrame(args = []) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-scene-')), 'frame');
  desktop([...args, '--frames', '3', '--out', file]);
  const data = fs.readFileSync(file);
  const eol = data.indexOf(10);
  const [width, height] = data.subarray(0, eol).toString().split(' ').map(Number);
  return { width, height, pixels: data.subarray(eol + 1) };
}

// The canvas as GL sees it, rows bottom to top like the desktop's glReadPixels. The page keeps
// its drawing buffer (see keepDrawingBuffer) so that it is still there after the last frame.
function canvasPixels(tab) {
  return tab.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const px = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, px);
    let s = '';
    for (let i = 0; i < px.length; i += 8192)
      s += String.fromCharCode.apply(null, px.subarray(i, i + 8192));
    return { width: w, height: h, pixels: btoa(s) };
  }).then((r) => ({ width: r.width, height: r.height, pixels: Buffer.from(r.pixels, 'base64') }));
}

// Injected before the page's own scripts.
function keepDrawingBuffer() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
    if (kind === 'webgl2')
      attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
    return getContext.call(this, kind, attributes);
  };
}
function withoutWebGL2() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
    return kind === 'webgl2' ? null : getContext.call(this, kind, attributes);
  };
}

// Gamepads the test holds in window.ryxPads (index i: the browser's pad i; null or missing: none),
// as the browser's standard mapping gives them: 17 buttons (A B X Y, bumpers, triggers, back,
// start, thumbs, d-pad up down left right, guide) and 4 axes. With the drawing buffer kept, for
// reading the square back.
function fakeGamepadKeepingBuffer() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
    if (kind === 'webgl2')
      attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
    return getContext.call(this, kind, attributes);
  };
  window.ryxPads = [];
  navigator.getGamepads = function () {
    return [0, 1, 2, 3].map((index) => {
      const pad = window.ryxPads[index];
      if (!pad)
        return null;
      return {
        id: 'RYXQ7 fake pad', index, connected: true, mapping: 'standard',
        timestamp: performance.now(), axes: pad.axes.slice(),
        buttons: pad.buttons.map((v) => ({ pressed: v > 0.5, touched: v > 0, value: v })),
      };
    });
  };
}

// The input example's square (colour 0x40C0FF): its top-left corner in window pixels.
async function squareAt(tab) {
  const { width, height, pixels } = await canvasPixels(tab);
  for (let row = height - 1; row >= 0; row--)
    for (let x = 0; x < width; x++) {
      const i = (row * width + x) * 4;
      if (pixels[i] === 0x40 && pixels[i + 1] === 0xC0 && pixels[i + 2] === 0xFF)
        return { x, y: height - 1 - row };
    }
  return null;
}

// A real PNG of one opaque colour (0xRRGGBB), width x height, 8-bit RGBA, made here so that the
// test says what the dropped file holds.
function solidPng(width, height, rgb) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++)
      c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes)
      c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const head = Buffer.alloc(4), tail = Buffer.alloc(4);
    head.writeUInt32BE(data.length);
    tail.writeUInt32BE(crc(body));
    return Buffer.concat([head, body, tail]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter method, no interlace
  const row = Buffer.alloc(1 + width * 4); // filter byte 0: none
  for (let x = 0; x < width; x++)
    row.set([rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF], 1 + x * 4);
  const raw = Buffer.concat(Array(height).fill(row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    chunk('IHDR', header), chunk('IDAT', require('zlib').deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The pixels of a PNG as the library saves it (8-bit RGBA, not interlaced), rows top to bottom.
function pngPixels(png) {
  assert(png.subarray(1, 4).toString('latin1') === 'PNG', 'not a PNG');
  let width = 0, height = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.subarray(at + 4, at + 8).toString('latin1');
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assertEqual([...data.subarray(8, 13)], [8, 6, 0, 0, 0], 'PNG depth, colour type and methods');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + length;
  }
  const raw = require('zlib').inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= 4 ? pixels[y * stride + i - 4] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= 4 && y > 0 ? pixels[(y - 1) * stride + i - 4] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      assert(predicted !== undefined, `PNG filter ${filter}`);
      pixels[y * stride + i] = (line[i] + predicted) & 0xFF;
    }
  }
  return { width, height, pixels };
}

// The canvas pixel at window pixel (x, y) as [r, g, b].
async function pixelAt(tab, x, y) {
  const { width, height, pixels } = await canvasPixels(tab);
  const i = ((height - 1 - y) * width + x) * 4;
  return [pixels[i], pixels[i + 1], pixels[i + 2]];
}

// --- The tests ---

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test('dunvik: first frame, canvas size, W A S D as on the desktop, Escape ends it', async (ctx) => {
  const { tab, log } = await open(ctx, 'dunvik.html');
  await framesShown(tab, 1);
  const size = await tab.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  assertEqual(size, [1920, 1080], 'canvas size');
  for (const key of ['w', 'a', 's', 'd', 'q', 'F5', 'Enter'])
    await tab.keyboard.press(key);
  await settle(tab);
  // A press and a release of each of W, A, S, D; nothing for the other keys.
  assertEqual(log.out, Array(8).fill('raycasting...'), 'printed lines');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assert(/has ended/.test(await statusText(tab)), 'the page says the program has ended');
  assertNoErrors(log);
  await tab.close();
});

test('scene: the page draws the pixels the desktop draws', async (ctx) => {
  const expected = desktopFrame();
  const { tab, log } = await open(ctx, 'scene.html', '', keepDrawingBuffer);
  await framesShown(tab, 3);
  const got = await canvasPixels(tab);
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertEqual([got.width, got.height], [expected.width, expected.height], 'size');
  // Red, green and blue only: the page's canvas has no alpha channel (a desktop window's has
  // one, which nothing shows).
  // Where the desktop's alpha is still opaque nothing half-transparent was blended in, and the
  // two must agree exactly; blending rounds differently in the two software renderers.
  let worst = 0, differ = 0, unblended = 0;
  for (let i = 0; i < got.pixels.length; i++) {
    if (i % 4 === 3)
      continue;
    const d = Math.abs(got.pixels[i] - expected.pixels[i]);
    worst = Math.max(worst, d);
    if (d)
      differ++;
    if (d && expected.pixels[i - (i % 4) + 3] === 255)
      unblended++;
  }
  assertEqual(unblended, 0, 'channels that differ where nothing was blended');
  console.log(`    scene: ${differ} of ${got.pixels.length / 4 * 3} channels differ, by ${worst} at most`);
  if (worst > PIXEL_TOLERANCE) {
    const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-scene-diff-'));
    fs.writeFileSync(path.join(keep, 'desktop.rgba'), expected.pixels);
    fs.writeFileSync(path.join(keep, 'page.rgba'), got.pixels);
    throw new Error(`a channel differs by ${worst} (tolerance ${PIXEL_TOLERANCE}); ` +
                    `both frames (RGBA, rows bottom to top) are in ${keep}`);
  }
  // Not two blank frames: the scene's colours are there.
  assert(new Set(got.pixels).size > 64, 'the scene is drawn');
  assertNoErrors(log);
  await tab.close();
});

// scene --pixel-art: 48 x 40 logical pixels at scale 4 in the 256 x 192 canvas, the picture at
// (32, 16), bars of 0x102030; logical pixel (x, y) is 0xXXYY40. Counts the pixels that differ,
// rows bottom to top as GL reads them.
// Another canvas size: the scale and the picture's place as the library reckons them, whole
// multiples centred.
function pixelArtView(width, height) {
  const scale = Math.floor(Math.min(width / 48, height / 40));
  return { scale, x: Math.floor((width - 48 * scale) / 2), y: Math.floor((height - 40 * scale) / 2) };
}
function pixelArtFaults({ width, height, pixels }, view = { scale: 4, x: 32, y: 16 }) {
  let faults = 0;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const lx = Math.floor((x - view.x) / view.scale), ly = Math.floor((y - view.y) / view.scale);
      const inside = lx >= 0 && lx < 48 && ly >= 0 && ly < 40;
      const want = inside ? [lx, ly, 0x40] : [0x10, 0x20, 0x30];
      const i = ((height - 1 - y) * width + x) * 4;
      if (pixels[i] !== want[0] || pixels[i + 1] !== want[1] || pixels[i + 2] !== want[2])
        faults++;
    }
  return faults;
}

test('scene: integer scaling gives solid 4 x 4 blocks and bars, in the page as on the desktop', async (ctx) => {
  assertEqual(pixelArtFaults(desktopFrame(['--pixel-art'])), 0,
              'desktop pixels off the expected blocks and bars');
  const { tab, log } = await open(ctx, 'scene.html', '?args=--pixel-art', keepDrawingBuffer);
  await framesShown(tab, 3);
  const got = await canvasPixels(tab);
  assertEqual([got.width, got.height], [256, 192], 'canvas size');
  assertEqual(pixelArtFaults(got), 0, 'page pixels off the expected blocks and bars');
  const rendering = await tab.evaluate(() => getComputedStyle(Module.canvas).imageRendering);
  assertEqual(rendering, 'pixelated', 'the canvas\'s image-rendering');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

// Full screen granted: the canvas's backing store takes the screen's box (not the browser's
// scaling of the windowed canvas to fit), the resize hook says so, the picture is whole
// multiples centred as on the desktop, and a click maps to the logical pixel it shows.
test('scene: full screen gives the canvas the screen\'s box, whole-multiple blocks and clicks on their logical pixels', async (ctx) => {
  const { tab, log } = await open(ctx, 'scene.html', '?args=--pixel-art+--fullscreen', keepDrawingBuffer);
  await framesShown(tab, 2);
  await tab.click('#canvas');
  await waitFor(tab, () => document.fullscreenElement === document.getElementById('canvas'));
  const lineOf = async (prefix, after) => {
    const deadline = Date.now() + TIMEOUT_MS;
    for (;;) {
      const line = log.out.slice(after).reverse().find((l) => l.startsWith(prefix));
      if (line || Date.now() > deadline)
        return line;
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  const resized = await lineOf('resize ', 0);
  const box = await tab.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return [Math.round(r.width), Math.round(r.height), Module.canvas.width, Module.canvas.height];
  });
  assertEqual(box.slice(2), box.slice(0, 2), 'the backing store is the full-screen box');
  assertEqual(resized, `resize ${box[0]} ${box[1]}`, 'the resize hook\'s size');
  const shown = await tab.evaluate(() => Module.ryxFrames | 0);
  await framesShown(tab, shown + 2);
  const got = await canvasPixels(tab);
  assertEqual([got.width, got.height], box.slice(0, 2), 'drawing buffer size');
  const view = pixelArtView(got.width, got.height);
  assertEqual(pixelArtFaults(got, view), 0, `pixels off the blocks of ${view.scale} and bars`);
  const clicks = log.out.length;
  await tab.mouse.click(100, 150);
  const click = await lineOf('click ', clicks);
  assertEqual(click, `click ${Math.floor((100 - view.x) / view.scale)} ${Math.floor((150 - view.y) / view.scale)}`,
              'the logical pixel under a click at (100, 150)');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

test('scene: ryx_screenshot in a page gives what it gives on the desktop', async (ctx) => {
  const line = desktop(['--frames', '3', '--screenshot']).trim();
  const { tab, log } = await open(ctx, 'scene.html', '?args=--frames+3+--screenshot');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertEqual(log.out, [line], 'printed');
  assertNoErrors(log);
  await tab.close();
});

test('scene: the glyph table of four fonts in the page is the desktop\'s byte for byte', async (ctx) => {
  // FreeType built from Debian's source package with emcmake, against Debian's binary on Linux.
  const lines = desktop(['--glyphs', '/usr/share/fonts']).trim().split('\n');
  const { tab, log } = await open(ctx, 'scene.html', '?args=--glyphs+/usr/share/fonts');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertEqual(log.out, lines, 'glyph table');
  assertNoErrors(log);
  await tab.close();
});

// The record and the frames the desktop test captured replaying it on Linux (test_capture's
// ReplayedRunGivesTheFramesRecordedOnLinux, which Wine must match byte for byte).
const REPLAY_DATA = path.join(__dirname, '..', '..', '..', 'tests', 'data', 'replay');

test('scene: a run recorded on Linux, replayed in the page under a fixed step, captures the frames Linux captured', async (ctx) => {
  const { tab, log } = await open(ctx, 'scene.html', '?args=--replay+/replay/scene.rec+/tmp/scene-%2502d.png');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  const golden = fs.readdirSync(REPLAY_DATA).filter((n) => /^scene-\d+\.png$/.test(n)).sort();
  const captured = await tab.evaluate(() => Module.FS.readdir('/tmp').filter((n) => n.endsWith('.png')).sort());
  assertEqual(captured, golden, 'the frames captured');
  let worst = 0, differ = 0, identical = 0;
  for (const name of golden) {
    const bytes = Buffer.from(await tab.evaluate((file) => {
      const data = Module.FS.readFile(file);
      let s = '';
      for (let i = 0; i < data.length; i += 8192)
        s += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
      return btoa(s);
    }, '/tmp/' + name), 'base64');
    const expectedBytes = fs.readFileSync(path.join(REPLAY_DATA, name));
    if (bytes.equals(expectedBytes))
      identical++;
    const got = pngPixels(bytes), expected = pngPixels(expectedBytes);
    assertEqual([got.width, got.height], [expected.width, expected.height], name + ' size');
    let frameWorst = 0;
    for (let i = 0; i < got.pixels.length; i++) {
      const d = Math.abs(got.pixels[i] - expected.pixels[i]);
      frameWorst = Math.max(frameWorst, d);
      if (d)
        differ++;
    }
    worst = Math.max(worst, frameWorst);
    if (frameWorst > PIXEL_TOLERANCE) {
      const keep = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-replay-diff-'));
      fs.writeFileSync(path.join(keep, 'page-' + name), bytes);
      throw new Error(`${name}: a channel differs by ${frameWorst} (tolerance ${PIXEL_TOLERANCE}); ` +
                      `the page's frame is in ${keep}`);
    }
  }
  console.log(`    replay: ${identical} of ${golden.length} frames byte for byte, ` +
              `${differ} channels differ, by ${worst} at most`);
  await tab.close();
});

// The scripted sound scene's capture on Linux (test_sound's
// FixedStepCaptureWritesTheSameWavTwiceWithoutADevice, which Wine matches byte for byte).
const SOUND_GOLDEN = path.join(__dirname, '..', '..', '..', 'tests', 'data', 'sound', 'scene.wav');

test('scene: the sound scene mixed in the page under a fixed step gives the samples Linux mixed, byte for byte', async (ctx) => {
  const { tab, log } = await open(ctx, 'scene.html', '?args=--sound-scene+/sound/tone-mono-22050.ogg+/tmp/sound.gif');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  const bytes = Buffer.from(await tab.evaluate(() => {
    const data = Module.FS.readFile('/tmp/sound.wav');
    let s = '';
    for (let i = 0; i < data.length; i += 8192)
      s += String.fromCharCode.apply(null, data.subarray(i, i + 8192));
    return btoa(s);
  }), 'base64');
  const expected = fs.readFileSync(SOUND_GOLDEN);
  assertEqual(bytes.length, expected.length, 'the WAV file\'s size');
  let first = 0;
  while (first < bytes.length && bytes[first] === expected[first])
    first++;
  if (first < bytes.length)
    throw new Error(`the page's mix differs from Linux's from byte ${first} (sample frame ${(first - 44) >> 2})`);
  await tab.close();
});

test('a file not in the package fails with the desktop\'s error number', async (ctx) => {
  for (const file of ['/assets/missing.png', '/assets/missing.xpmq7']) {
    const line = desktop(['--load', file]).trim();
    const { tab, log } = await open(ctx, 'scene.html', '?args=--load+' + file);
    await programEnded(tab);
    assertEqual(log.out, [line], file);
    await tab.close();
  }
});

for (const example of ['plasma', 'sprites', 'input', 'draw']) {
  test(`${example}: 30 frames without a console error`, async (ctx) => {
    const { tab, log } = await open(ctx, `${example}.html`, '?args=--frames+30');
    await programEnded(tab);
    assertEqual(await exitStatus(tab), 0, 'exit status');
    assert(await tab.evaluate(() => Module.ryxFrames) >= 30, '30 frames shown');
    assertNoErrors(log);
    await tab.close();
  });
}

// The status line's texts as they change, to the console: a test can then wait for one without
// evaluating anything in the page, which Chromium counts as a user's gesture (an AudioContext made
// after one starts playing at once).
function statusToConsole() {
  document.addEventListener('DOMContentLoaded', () => {
    const line = document.getElementById('status');
    new MutationObserver(() => console.log('status: ' + line.textContent))
      .observe(line, { childList: true, characterData: true, subtree: true });
  });
}

test('sprites: the page says its sound waits for a click, and the click starts it', async (ctx) => {
  const { tab, log } = await open(ctx, 'sprites.html', '?args=--frames+1000000', statusToConsole);
  const status = () => document.getElementById('status').textContent;
  const note = 'Running. Sound starts at the first click or key press on the page.';
  for (const end = Date.now() + TIMEOUT_MS; !log.out.includes('status: ' + note);) {
    assert(Date.now() < end, 'the note never showed: ' + JSON.stringify(log.out));
    await new Promise((r) => setTimeout(r, 100));
  }
  assertEqual(await tab.evaluate(() => Module.ryxSoundWaiting), true, 'the library sees it wait');
  const frames = await tab.evaluate(() => window.Module.ryxFrames | 0);
  // The top-left corner holds no sprite: a click there only wakes the page's audio.
  const box = await (await tab.$('#canvas')).boundingBox();
  await tab.mouse.click(box.x + 2, box.y + 2);
  await waitFor(tab, () => window.Module.ryxSoundWaiting === false);
  await waitFor(tab, (s) => document.getElementById('status').textContent === s, 'Running');
  // Playing: the page's audio clock moves, and the frames go on.
  await waitFor(tab, () => AL.currentCtx.audioCtx.currentTime > 0.2);
  assert(await tab.evaluate(() => window.Module.ryxFrames | 0) > frames, 'frames go on');
  assertEqual(await tab.evaluate(status), 'Running', 'the note is gone');
  assertNoErrors(log);
  await tab.close();
});

test('input: a click, a scroll and a key reach the hooks; cursors are CSS cursors', async (ctx) => {
  const { tab, log } = await open(ctx, 'input.html');
  await framesShown(tab, 1);
  const box = await (await tab.$('#canvas')).boundingBox();
  await tab.mouse.click(box.x + 100, box.y + 50);
  await tab.mouse.wheel({ deltaY: 120 });
  await tab.keyboard.press('k');
  await settle(tab);
  const lines = log.out.filter((l) => !l.startsWith('cursor  '));
  const has = (re) => lines.some((l) => re.test(l));
  assert(has(/^button  left +0  press /), 'a left press: ' + JSON.stringify(lines));
  assert(has(/^button  left +0  release/), 'a left release');
  // 120 pixels down: GLFW's sign and steps, not the browser's.
  assert(has(/^scroll  x [-+]0\.00  y -1\.20$/), 'a scroll down');
  assert(has(/^key     K +75  press /), 'K pressed');
  assert(log.out.some((l) => /^cursor  100\.00 50\.00$/.test(l)), 'the cursor at the click');
  // C steps through the cursors from the default (arrow, then I-beam), M through the modes.
  const cursorStyle = () => tab.evaluate(() => Module.canvas.style.cursor);
  await tab.keyboard.press('c');
  await tab.keyboard.press('c');
  await settle(tab);
  assertEqual(await cursorStyle(), 'text', 'the I-beam cursor');
  await tab.keyboard.press('m');
  await settle(tab);
  assertEqual(await cursorStyle(), 'none', 'the hidden cursor');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

test('input: a faked gamepad connects, its stick and d-pad move the square past the dead zone, and it goes', async (ctx) => {
  const { tab, log } = await open(ctx, 'input.html', '', fakeGamepadKeepingBuffer);
  await framesShown(tab, 2);
  const start = await squareAt(tab);
  assertEqual(start, { x: 440, y: 300 }, 'the square at start');
  const lines = () => log.out.filter((l) => !l.startsWith('cursor  '));
  await tab.evaluate(() => { window.ryxPads[0] = { axes: [0, 0, 0, 0], buttons: new Array(17).fill(0) }; });
  await settle(tab);
  assert(lines().includes('gamepad 0 connected RYXQ7 fake pad'), 'connected: ' + JSON.stringify(lines()));
  // Within the dead zone the square stays; the stick pushed right moves it right only.
  await tab.evaluate(() => { window.ryxPads[0].axes[0] = 0.1; window.ryxPads[0].axes[1] = -0.15; });
  await settle(tab);
  assertEqual(await squareAt(tab), start, 'the square with the stick in its dead zone');
  await tab.evaluate(() => { window.ryxPads[0].axes = [1, 0, 0, 0]; });
  await settle(tab);
  await tab.evaluate(() => { window.ryxPads[0].axes = [0, 0, 0, 0]; });
  await settle(tab);
  const right = await squareAt(tab);
  assert(right.x > start.x && right.y === start.y, 'moved right: ' + JSON.stringify(right));
  // The browser's d-pad down (button 13) is GLFW's RYX_GAMEPAD_DPAD_DOWN.
  await tab.evaluate(() => { window.ryxPads[0].buttons[13] = 1; });
  await settle(tab);
  await tab.evaluate(() => { window.ryxPads[0].buttons[13] = 0; });
  await settle(tab);
  const down = await squareAt(tab);
  assert(down.y > right.y && down.x === right.x, 'moved down: ' + JSON.stringify(down));
  await tab.evaluate(() => { window.ryxPads[0] = null; });
  await settle(tab);
  assert(lines().includes('gamepad 0 gone '), 'gone: ' + JSON.stringify(lines()));
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

test('input: a faked gamepad reports every button and axis of the standard layout, frame by frame; pads come and go by index', async (ctx) => {
  const { tab, log } = await open(ctx, 'input.html', '', fakeGamepadKeepingBuffer);
  await framesShown(tab, 2);
  const lines = () => log.out.filter((l) => !l.startsWith('cursor  '));
  const padLines = (pad) => lines().filter((l) => l.startsWith(`pad ${pad}  `));
  // The example logs the first pad's reading whenever it changes: "pad N   BUTTONS  lx .. rt ..".
  const axes = (lx, ly, rx, ry, lt, rt) =>
    [['lx', lx], ['ly', ly], ['rx', rx], ['ry', ry], ['lt', lt], ['rt', rt]]
      .map(([n, v]) => `  ${n} ${v >= 0 ? '+' : ''}${v.toFixed(2)}`).join('');
  const rest = axes(0, 0, 0, 0, -1, -1);
  async function expectPad(pad, state, expected, what) {
    await tab.evaluate((p, s) => { window.ryxPads[p] = s; }, pad, state);
    await settle(tab);
    const got = padLines(pad);
    assertEqual(got[got.length - 1], expected, what);
  }
  const idle = () => ({ axes: [0, 0, 0, 0], buttons: new Array(17).fill(0) });

  await expectPad(0, idle(), `pad 0   none${rest}`, 'a pad at rest');
  assert(lines().includes('gamepad 0 connected RYXQ7 fake pad'), 'connected: ' + JSON.stringify(lines()));
  // The browser's button index, alone, and the name the library's layout gives it.
  const buttons = [
    [0, 'a'], [1, 'b'], [2, 'x'], [3, 'y'], [4, 'lb'], [5, 'rb'], [8, 'back'], [9, 'start'],
    [10, 'lthumb'], [11, 'rthumb'], [12, 'up'], [13, 'down'], [14, 'left'], [15, 'right'], [16, 'guide'],
  ];
  for (const [index, name] of buttons) {
    const state = idle();
    state.buttons[index] = 1;
    await expectPad(0, state, `pad 0   ${name}${rest}`, `browser button ${index}`);
  }
  // Several at once come in the layout's order, whatever the browser's.
  const several = idle();
  for (const index of [16, 9, 0, 15])
    several.buttons[index] = 1;
  await expectPad(0, several, `pad 0   a start guide right${rest}`, 'four buttons at once');
  // The browser's analogue triggers (buttons 6 and 7, 0 to 1) are the trigger axes (-1 to 1),
  // never buttons; the four stick axes come through as they are.
  const rows = [
    [[0, 0, 0, 0], 1, 0, axes(0, 0, 0, 0, 1, -1), 'left trigger fully pressed'],
    [[0, 0, 0, 0], 0.5, 0.25, axes(0, 0, 0, 0, 0, -0.5), 'both triggers part way'],
    [[0, 0, 0, 0], 0, 1, axes(0, 0, 0, 0, -1, 1), 'right trigger fully pressed'],
    [[0.25, -0.5, 0.75, -1], 0, 0, axes(0.25, -0.5, 0.75, -1, -1, -1), 'both sticks'],
    [[-1, 1, -0.25, 0.5], 0, 0, axes(-1, 1, -0.25, 0.5, -1, -1), 'both sticks the other way'],
  ];
  for (const [stick, left, right, expected, what] of rows) {
    const state = idle();
    state.axes = stick;
    state.buttons[6] = left;
    state.buttons[7] = right;
    await expectPad(0, state, `pad 0   none${expected}`, what);
  }
  // A second pad connects beside the first; when the first goes, the second is the first left.
  await expectPad(0, idle(), `pad 0   none${rest}`, 'pad 0 back at rest');
  const second = idle();
  second.buttons[1] = 1;
  await tab.evaluate((s) => { window.ryxPads[1] = s; }, second);
  await settle(tab);
  assert(lines().includes('gamepad 1 connected RYXQ7 fake pad'), 'pad 1 connected: ' + JSON.stringify(lines()));
  assertEqual(padLines(1), [], 'pad 1 not logged while pad 0 is there');
  await tab.evaluate(() => { window.ryxPads[0] = null; });
  await settle(tab);
  assert(lines().includes('gamepad 0 gone '), 'pad 0 gone: ' + JSON.stringify(lines()));
  assertEqual(padLines(1), [`pad 1   b${rest}`], 'pad 1 once pad 0 is gone');
  await tab.evaluate(() => { window.ryxPads[1] = null; });
  await settle(tab);
  assert(lines().includes('gamepad 1 gone '), 'pad 1 gone: ' + JSON.stringify(lines()));
  // Connected again: a new connection, logged afresh.
  await expectPad(0, idle(), `pad 0   none${rest}`, 'pad 0 again');
  assertEqual(lines().filter((l) => l.startsWith('gamepad 0 connected')).length, 2, 'pad 0 connected twice');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

test('input: two files dropped on the canvas reach the hook as paths in the page\'s file system, and the PNG is shown', async (ctx) => {
  const { tab, log } = await open(ctx, 'input.html', '', keepDrawingBuffer);
  await framesShown(tab, 2);
  // The example shows a dropped PNG with its top-left corner at (560, 130).
  const probe = [568, 138];
  const colour = [0xFF, 0x80, 0x20];
  assert(JSON.stringify(await pixelAt(tab, ...probe)) !== JSON.stringify(colour), 'the colour is not there before');
  const png = solidPng(16, 16, 0xFF8020);
  await tab.evaluate((png64) => {
    const bytes = Uint8Array.from(atob(png64), (c) => c.charCodeAt(0));
    const files = new DataTransfer();
    files.items.add(new File([bytes], 'niveau été.png', { type: 'image/png' }));
    files.items.add(new File(['notes\n'], 'a/b ✓.txt', { type: 'text/plain' }));
    const canvas = document.getElementById('canvas');
    for (const type of ['dragenter', 'dragover', 'drop'])
      canvas.dispatchEvent(new DragEvent(type, { dataTransfer: files, bubbles: true, cancelable: true }));
  }, png.toString('base64'));
  const dropped = () => log.out.filter((l) => l.startsWith('drop    '));
  for (let i = 0; i < 100 && dropped().length < 2; i++)
    await settle(tab);
  // Both, in the order dropped, UTF-8 intact; a '/' in a name cannot be one in a path.
  assertEqual(dropped(), ['drop    /.glfw_dropped_files/niveau été.png',
                          'drop    /.glfw_dropped_files/a_b ✓.txt'], 'the hook\'s paths');
  await settle(tab);
  assertEqual(await pixelAt(tab, ...probe), colour, 'the dropped PNG on the canvas');
  await tab.keyboard.press('Escape');
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 0, 'exit status');
  assertNoErrors(log);
  await tab.close();
});

test('without WebGL 2: ryx_init fails with RYX_EWINDOW and the page says so', async (ctx) => {
  const { tab, log } = await open(ctx, 'scene.html', '', withoutWebGL2);
  await programEnded(tab);
  assertEqual(await exitStatus(tab), 1, 'exit status');
  assert(log.err.some((l) => /^scene: ryx_init: .*window/.test(l)), 'RYX_EWINDOW: ' + log.err);
  assert(/needs WebGL 2/.test(await statusText(tab)), 'the page says WebGL 2 is missing');
  await tab.close();
});

// --- Running them ---

async function main() {
  const root = path.resolve(pagesDir);
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}`;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ryxq7-chromium-'));
  const browser = await launch(userDataDir, []);
  let passed = 0, failed = 0;
  try {
    for (const t of tests) {
      if (only.length && !only.some((o) => t.name.includes(o)))
        continue;
      const start = Date.now();
      const ctx = { browser, base, log: null };
      try {
        await t.fn(ctx);
        passed++;
        console.log(`ok   ${t.name} (${Date.now() - start} ms)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${t.name}\n     ${e.message}`);
        // What the last page printed, which usually says why.
        if (ctx.log)
          for (const line of [...ctx.log.out, ...ctx.log.err].slice(-20))
            console.log(`     | ${line}`);
      }
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
