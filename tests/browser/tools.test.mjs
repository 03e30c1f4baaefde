// The printer tools: maintenance commands per printer language, through the real agent
// to a fake network printer, in a real browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor, fakePrinter, startAgent, launchBrowser, openAgentPage } from './world.mjs';

let agent, browser, printer;

before(async () => {
  printer = await fakePrinter();
  agent = await startAgent({
    config: {
      server: 'http://127.0.0.1:1',
      netPrinters: [
        { name: 'Tools', host: '127.0.0.1', port: printer.port },
        { name: 'ZDesigner ZD421', host: '127.0.0.1', port: printer.port },
        { name: 'Shelf ZEBRA 2', host: '127.0.0.1', port: printer.port },
      ],
    },
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await agent?.stop();
  printer?.close();
});

const CR = '\r', LF = '\n';
const COMMANDS = {
  'TSPL cal': 'GAPDETECT' + CR + LF,
  'TSPL bline': 'BLINEDETECT' + CR + LF,
  'TSPL conf': 'SELFTEST' + CR + LF,
  'TSPL reset': 'INITIALPRINTER' + CR + LF,
  'ZPL cal': '~JC' + CR + LF,
  'ZPL conf': '~WC' + CR + LF,
  'ZPL reset': '^XA^JUF^JUS^XZ' + CR + LF,
  'EPL2 cal': CR + LF + 'xa' + CR + LF,
  'EPL2 conf': CR + LF + 'U' + CR + LF,
  'EPL2 reset': CR + LF + '^default' + CR + LF,
  'DPL cal': '\x02K}Q' + CR + LF,
  'FP cal': 'TESTFEED' + CR + LF,
};
const CONF = 'Switch the printer off, hold FEED while switching on, and release when it starts printing (works on most printers).';
const INSTRUCTIONS = {
  'DPL reset': "On the printer's menu choose Setup (or System Settings) → Restore / Set Factory Defaults.",
  'FP reset': "On the printer's menu choose Setup → System → Restore defaults, or use its web page.",
  'SBPL reset': "On the printer's menu choose Settings → Applications → Factory Reset (CL4NX/CT4-LX), or hold FEED and LINE while switching on (older models).",
  'PGL reset': "On the printer's menu choose Configuration → Reset (factory defaults), or use its web page.",
  'CPCL reset': 'Switch off, hold FEED and switch on, release after the second flash, or use Zebra Setup Utilities.',
  'SBPL cal': "On the printer's menu choose Settings → Printing → Calibrate → Auto-calibration, or hold FEED while switching on.",
  'PGL cal': "On the printer's menu choose Sensors → Calibrate → Auto Calibrate, or switch off, hold FEED, switch on and release after two beeps.",
  'CPCL cal': 'Open and close the media cover, then press FEED; the printer measures the labels.',
  'DPL conf': CONF, 'FP conf': CONF, 'SBPL conf': CONF, 'PGL conf': CONF, 'CPCL conf': CONF,
};
const SUCCESS = {
  cal: ' is measuring the labels; a few blank labels will feed.',
  bline: ' is measuring the labels; a few blank labels will feed.',
  conf: ' is printing its settings.',
  reset: ' is going back to factory settings and may restart. Then press Calibrate label sensor.',
};
const LANGS = ['TSPL', 'ZPL', 'EPL2', 'DPL', 'FP', 'SBPL', 'PGL', 'CPCL'];

test('every language and action sends its exact bytes or shows what to do', async () => {
  const { page, context, answers } = await openAgentPage(browser);
  await page.waitForSelector('#kPr option', { state: 'attached' });
  await page.selectOption('#kPr', 'Tools');
  for (const lang of LANGS) {
    await page.selectOption('#kLang', lang);
    assert.equal(await page.isVisible('#kBline'), lang === 'TSPL', 'black-mark button with ' + lang);
    for (const act of ['cal', 'bline', 'conf', 'reset']) {
      const key = lang + ' ' + act;
      if (act === 'bline' && lang !== 'TSPL') continue;  // hidden: nothing to press
      await page.evaluate(() => { document.getElementById('kMsg').textContent = ''; });
      if (act === 'reset' && COMMANDS[key]) answers.push('RESET');
      printer.clear();
      await page.click('button[data-act=' + act + ']');
      if (COMMANDS[key]) {
        const got = await printer.next();
        assert.deepEqual(got, Buffer.from(COMMANDS[key], 'latin1'), key);
        await waitFor(async () => (await page.textContent('#kMsg')) === 'Tools' + SUCCESS[act], key + ' message');
        assert.equal(await page.getAttribute('#kMsg', 'class'), 'msg ok');
      } else {
        const text = INSTRUCTIONS[key] ?? "Use the printer's own menu for this.";
        assert.equal(await page.textContent('#kMsg'), text, key);
        assert.equal(await page.getAttribute('#kMsg', 'class'), 'msg');
      }
    }
  }
  // Nothing was sent for the instructions: every command above was one job, checked in turn.
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(printer.jobs.length, 0);
  const log = await agent.api('/v1/log');
  assert.ok(log.some((l) => l.endsWith('Printed Factory reset printer on Tools (raw, 1 copy) in ' + l.split(' in ')[1])));
  assert.ok(log.some((l) => l.includes('Printed Calibrate: black-mark labels on Tools (raw, 1 copy)')));
  await context.close();
});

test('a factory reset needs RESET typed exactly', async () => {
  const { page, context, dialogs, answers } = await openAgentPage(browser);
  await page.waitForSelector('#kPr option', { state: 'attached' });
  await page.selectOption('#kPr', 'Tools');
  await page.selectOption('#kLang', 'ZPL');
  printer.clear();
  answers.push('reset');
  await page.click('button[data-act=reset]');
  assert.equal(dialogs.at(-1), 'Factory reset Tools?\n\nEvery setting on this printer goes back to how it left the factory: speed, darkness, label size, sensor type and stored fonts or logos. Network settings are kept. This cannot be undone.\n\nType RESET to go ahead.');
  await waitFor(async () => (await page.textContent('#kMsg')) === 'Factory reset cancelled.', 'cancelled');
  answers.push(false);  // the prompt cancelled
  await page.click('button[data-act=reset]');
  await page.selectOption('#kLang', 'TSPL');
  answers.push(' RESET');
  await page.click('button[data-act=reset]');
  assert.match(dialogs.at(-1), / Network settings may also be reset\. This cannot be undone\./);
  assert.equal(await page.textContent('#kMsg'), 'Factory reset cancelled.');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(printer.jobs.length, 0);
  await context.close();
});

test('the language is guessed from the name and remembered per printer', async () => {
  const { page, context } = await openAgentPage(browser);
  await page.waitForSelector('#kPr option', { state: 'attached' });
  await waitFor(async () => (await page.inputValue('#kLang')) === 'TSPL', 'the first pick');  // "Tools"
  await page.selectOption('#kPr', 'ZDesigner ZD421');
  assert.equal(await page.inputValue('#kLang'), 'ZPL');
  assert.equal(await page.isVisible('#kBline'), false);
  await page.selectOption('#kPr', 'Shelf ZEBRA 2');
  assert.equal(await page.inputValue('#kLang'), 'ZPL');
  await page.selectOption('#kLang', 'EPL2');
  assert.equal(await page.evaluate(() => localStorage.getItem('kLang:Shelf ZEBRA 2')), 'EPL2');

  await page.reload();
  await page.waitForSelector('#kPr option', { state: 'attached' });
  await page.selectOption('#kPr', 'Shelf ZEBRA 2');
  assert.equal(await page.inputValue('#kLang'), 'EPL2');

  // A remembered value that is not a language leaves the list without a choice.
  await page.evaluate(() => localStorage.setItem('kLang:Tools', 'BASIC'));
  await page.selectOption('#kPr', 'Tools');
  assert.equal(await page.inputValue('#kLang'), '');
  assert.equal(await page.isVisible('#kBline'), false);
  await page.click('button[data-act=conf]');
  assert.equal(await page.textContent('#kMsg'), CONF);
  await page.click('button[data-act=cal]');
  assert.equal(await page.textContent('#kMsg'), "Use the printer's own menu for this.");
  await page.click('button[data-act=reset]');
  assert.equal(await page.textContent('#kMsg'), "Use the printer's own menu for this.");
  await context.close();
});

test('with no printers at all there is nothing to send to', async () => {
  await agent.stop();
  agent = await startAgent({ config: { server: 'http://127.0.0.1:1' } });
  const { page, context } = await openAgentPage(browser);
  await waitFor(async () => (await page.textContent('#prs tbody')).startsWith('No printers found.'), 'the empty row');
  assert.equal(await page.textContent('#prs tbody'), "No printers found. Add the printer in the system's printer settings, or add a network printer below.");
  for (const id of ['tPr', 'kPr', 'sPr']) assert.equal(await page.$$eval('#' + id + ' option', (o) => o.length), 0);
  await page.click('button[data-act=cal]');
  assert.equal(await page.textContent('#kMsg'), 'No printer to send to.');
  assert.equal(await page.getAttribute('#kMsg', 'class'), 'msg bad');

  // The page's request function: the reply's error text, else "Error" and the status.
  const failures = await page.evaluate(async () => {
    const out = [];
    for (const [p, m, b] of [['/v1/nothing', 'GET'], ['/v1/open', 'POST', { url: 'file:///etc' }]]) {
      try { await api(p, m, b); out.push('no error'); } catch (e) { out.push(e.message); }
    }
    return out;
  });
  assert.deepEqual(failures, ['Error 404', 'only web, mail and phone links can be opened']);
  await context.close();
});

test('phone printing that is on but failing shows the station error', async () => {
  await agent.api('/v1/network', 'POST', { name: 'Phone', host: '127.0.0.1', port: printer.port });
  await agent.api('/v1/station', 'POST', { token: 'q'.repeat(32), printer: 'Phone', on: true });
  await waitFor(async () => (await agent.api('/v1/info')).station.error !== '', 'the station error');
  const { page, context } = await openAgentPage(browser);
  await waitFor(async () => (await page.getAttribute('#sMsg', 'class')) === 'msg bad', 'the bad style');
  assert.equal(await page.textContent('#sMsg'), "can't reach Tagwright (check the internet)");
  assert.equal(await page.isChecked('#sOn'), true);
  assert.equal(await page.inputValue('#sPr'), 'Phone');
  await context.close();
});
