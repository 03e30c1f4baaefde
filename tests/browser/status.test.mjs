// The printer's state in "Printer tools": read back from fake network printers and a private
// CUPS scheduler through the real agent, in a real browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, fakePrinter, stalledPrinter, zplStatus, startCups, startAgent, launchBrowser,
  openAgentPage } from './world.mjs';

let cups, agent, browser, zebra, tsc, silent, stalled, page, context;
let closedPort;

before(async () => {
  zebra = await fakePrinter();
  tsc = await fakePrinter();
  silent = await fakePrinter();
  silent.status.silent = true;
  const gone = await fakePrinter();
  closedPort = gone.port;
  gone.close();
  stalled = await stalledPrinter();
  cups = await startCups();
  cups.addQueue('Resting', zebra.port);
  cups.addQueue('Stuck', stalled.port);
  agent = await startAgent({
    cupsServer: cups.socket,
    config: {
      server: 'http://127.0.0.1:1',
      netPrinters: [
        { name: 'Desk Zebra', host: '127.0.0.1', port: zebra.port },
        { name: 'Shelf TSC', host: '127.0.0.1', port: tsc.port },
        { name: 'Silent Zebra', host: '127.0.0.1', port: silent.port },
        { name: 'Gone Zebra', host: '127.0.0.1', port: closedPort },
      ],
    },
  });
  browser = await launchBrowser();
  ({ page, context } = await openAgentPage(browser));
  await page.waitForSelector('#kPr option', { state: 'attached' });
});

after(async () => {
  await context?.close();
  await browser?.close();
  await agent?.stop();
  await cups?.stop();
  for (const p of [zebra, tsc, silent, stalled]) p?.close();
});

// Waits until the state line reads `text` (and the detail `detail`, when given).
async function stateReads(text, detail) {
  await waitFor(async () => (await page.textContent('#kStateText')) === text &&
    (detail === undefined || (await page.textContent('#kStateDetail')) === detail),
  'the state "' + text + '"', 12000);
}

test('a ZPL printer\'s states, refreshed with the page', async () => {
  await page.selectOption('#kPr', 'Desk Zebra');
  assert.equal(await page.inputValue('#kLang'), 'ZPL');
  await stateReads('Ready', '');
  assert.equal(await page.getAttribute('#kStateText', 'class'), 'ok');
  for (const [flags, text] of [
    [{ paperOut: 1 }, 'Out of labels'], [{ headUp: 1 }, 'Head open'], [{ paused: 1 }, 'Paused'],
    [{ paperOut: 1, ribbonOut: 1 }, 'Out of labels · Out of ribbon'], [{ formats: 3 }, '3 jobs waiting'],
  ]) {
    zebra.status.zpl = zplStatus(flags);
    await stateReads(text);
  }
  zebra.status.zpl = zplStatus();
  await stateReads('Ready');
  // Asking printed nothing.
  assert.ok(zebra.status.asked.length >= 6);
  assert.ok(zebra.status.asked.every((q) => q === '~HS'));
  assert.equal(zebra.jobs.length, 0);
});

test('a TSPL printer is asked in TSPL', async () => {
  tsc.status.tspl = 0x01;
  await page.selectOption('#kPr', 'Shelf TSC');
  assert.equal(await page.inputValue('#kLang'), 'TSPL');
  await stateReads('Head open');
  assert.equal(await page.getAttribute('#kStateText', 'class'), 'bad');
  tsc.status.tspl = 0x04;
  await stateReads('Out of labels');
  assert.ok(tsc.status.asked.every((q) => q === '\x1b!?'));
  assert.equal(tsc.jobs.length, 0);
});

test('offline, silent, and languages that cannot be asked', async () => {
  await page.selectOption('#kPr', 'Gone Zebra');
  await stateReads('Offline', "can't reach Gone Zebra at 127.0.0.1:" + closedPort +
    '. Check it is on and on the same network');

  await page.selectOption('#kPr', 'Silent Zebra');
  await stateReads('Checking…');
  // A slow printer holds up nothing: the next choice answers at once, and the late answer
  // about the silent one is dropped.
  await page.selectOption('#kPr', 'Desk Zebra');
  await stateReads('Ready');
  await new Promise((r) => setTimeout(r, 3500));
  assert.equal(await page.textContent('#kStateText'), 'Ready');

  await page.selectOption('#kPr', 'Silent Zebra');
  await stateReads('State unknown', 'Silent Zebra did not answer within 3 s. Zebra printers stay ' +
    'silent while out of labels or ribbon, or with the head open');

  // A network printer in another language is not asked at all, not even by the timer.
  await page.selectOption('#kPr', 'Desk Zebra');
  await page.selectOption('#kLang', 'EPL2');
  await stateReads('', 'The state can be read from ZPL and TSPL network printers.');
  const asked = zebra.status.asked.length;
  await new Promise((r) => setTimeout(r, 5500));
  assert.equal(zebra.status.asked.length, asked);
  await page.selectOption('#kLang', 'ZPL');  // as it was, for the other tests
  await stateReads('Ready');
});

test('installed printers: stopped with a reason, and jobs waiting', async () => {
  cups.run('cupsdisable', '-r', 'Out of labels, back at 3', 'Resting');
  await page.selectOption('#kPr', 'Resting');
  await stateReads('Paused', 'Out of labels, back at 3');

  // Bigger than the socket buffers: the first job stays printing, the rest wait.
  const data = Buffer.alloc(8 << 20, 0x41).toString('base64');
  for (let i = 0; i < 3; i++) {
    const r = await agent.api('/v1/print', 'POST', { printer: 'Stuck', type: 'raw', data: [data] });
    assert.equal(r.ok, true);
  }
  await page.selectOption('#kPr', 'Stuck');
  await stateReads('3 jobs waiting');
  cups.run('cancel', '-a', 'Stuck');
});
