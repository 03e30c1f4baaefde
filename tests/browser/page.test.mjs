// The agent page in a real browser, against the real agent.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { AGENT, artifacts, waitFor, fakePrinter, fakeRelay, startCups, startAgent, launchBrowser,
  openAgentPage } from './world.mjs';

const TRICKY = 'A&B <"x">';
let cups, agent, browser, relay, installedPrinter, netPrinter;

before(async () => {
  installedPrinter = await fakePrinter();
  netPrinter = await fakePrinter();
  relay = await fakeRelay();
  cups = await startCups();
  cups.addQueue('Office-Label', installedPrinter.port);
  cups.setDefault('Office-Label');
  agent = await startAgent({
    cupsServer: cups.socket,
    config: { server: relay.address, netPrinters: [{ name: TRICKY, host: '127.0.0.1', port: netPrinter.port }] },
  });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await agent?.stop();
  await cups?.stop();
  installedPrinter?.close();
  netPrinter?.close();
  relay?.close();
});

test('GET / serves the page with its two headers', async () => {
  const r = await fetch(AGENT + '/');
  assert.equal(r.status, 200);
  assert.equal(r.headers.get('content-type'), 'text/html; charset=utf-8');
  const csp = r.headers.get('content-security-policy');
  assert.equal(csp, "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline'; img-src 'self' data:");
  assert.equal(csp.length, 109);
  assert.equal(r.headers.get('cache-control'), null);
  assert.match(await r.text(), /<title>Tagwright Print Agent<\/title>/);
  assert.equal((await fetch(AGENT + '/index.html')).status, 404);
});

test('the printer table and lists show names as typed', async () => {
  const { page, context } = await openAgentPage(browser);
  await page.waitForSelector('#prs tbody tr:nth-child(2)');
  const rows = await page.$$eval('#prs tbody tr', (trs) => trs.map((tr) => [...tr.cells].map((c) => c.innerText.trim())));
  assert.deepEqual(rows[0].slice(0, 2), ['Office-Label default', 'Installed']);
  assert.equal(rows[0][2], 'Local Raw Printer\nsocket://127.0.0.1:' + installedPrinter.port);
  assert.deepEqual(rows[1], [TRICKY, 'Network', '127.0.0.1:' + netPrinter.port, 'Remove']);
  assert.equal(await page.getAttribute('#prs tbody tr:nth-child(2) button', 'aria-label'), 'Remove ' + TRICKY);
  assert.equal(await page.$eval('#prs tbody tr:nth-child(2) small', (s) => s.innerHTML.includes('<br>')), false);
  for (const id of ['tPr', 'kPr', 'sPr']) {
    const names = await page.$$eval('#' + id + ' option', (os) => os.map((o) => o.value));
    assert.deepEqual(names, ['Office-Label', TRICKY], id);
  }
  await context.close();
});

test('"Print file" sends the file\'s exact bytes', async () => {
  const { page, context } = await openAgentPage(browser);
  await page.waitForSelector('#tPr option', { state: 'attached' });
  await page.click('#tGo');
  assert.equal(await page.textContent('#tMsg'), 'Choose a .prn file first.');
  assert.equal(await page.getAttribute('#tMsg', 'class'), 'msg bad');

  const bytes = Buffer.alloc(70000);
  for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7919 + (i >> 8)) & 255;
  await page.selectOption('#tPr', TRICKY);
  await page.setInputFiles('#tFile', { name: 'label.prn', mimeType: 'application/octet-stream', buffer: bytes });
  netPrinter.clear();
  await page.click('#tGo');
  assert.deepEqual(await netPrinter.next(), bytes);
  await waitFor(async () => (await page.textContent('#tMsg')) === 'Sent label.prn to ' + TRICKY + '.', 'the sent message');
  assert.equal(await page.getAttribute('#tMsg', 'class'), 'msg ok');
  await waitFor(async () => (await page.textContent('#log')).includes('Printed label.prn on ' + TRICKY), 'the activity line');

  // Through CUPS too.
  await page.selectOption('#tPr', 'Office-Label');
  await page.setInputFiles('#tFile', { name: 'small.zpl', mimeType: 'text/plain', buffer: Buffer.from('^XA^FDhi^FS^XZ') });
  await page.click('#tGo');
  assert.equal((await installedPrinter.next()).toString(), '^XA^FDhi^FS^XZ');
  await context.close();
});

test('adding and removing a network printer', async () => {
  const { page, context, dialogs, answers } = await openAgentPage(browser);
  await page.waitForSelector('#tPr option', { state: 'attached' });
  await page.fill('#nName', 'Shelf & Co');
  await page.fill('#nHost', '10.0.0.7');
  await page.fill('#nPort', '');
  await page.click('#netForm button[type=submit]');
  await waitFor(async () => (await page.textContent('#nMsg')).startsWith('Printer added.'), 'the added message');
  assert.equal(await page.textContent('#nMsg'), "Printer added. It now shows in Tagwright's print window.");
  assert.equal(await page.inputValue('#nName'), '');
  assert.equal(await page.inputValue('#nHost'), '');
  const listed = await agent.api('/v1/printers');
  assert.deepEqual(listed.at(-1), { name: 'Shelf & Co', port: '10.0.0.7:9100', kind: 'network' });
  await page.waitForSelector('#prs tbody tr:nth-child(3)');

  // The browser's own checks stop a bad port before any request.
  await page.fill('#nHost', '10.0.0.8');
  await page.fill('#nPort', '70000');
  await page.click('#netForm button[type=submit]');
  assert.equal((await agent.api('/v1/printers')).length, 3);

  answers.push(false);
  await page.click('#prs tbody tr:nth-child(3) button.rm');
  assert.equal(dialogs.at(-1), 'Remove network printer “Shelf & Co”?');
  assert.equal((await agent.api('/v1/printers')).length, 3);
  answers.push(true);
  await page.click('#prs tbody tr:nth-child(3) button.rm');
  await waitFor(async () => (await page.$$('#prs tbody tr')).length === 2, 'the row to go');
  assert.equal((await agent.api('/v1/printers')).length, 2);
  await context.close();
});

test('removing a printer whose name needs escaping sends the name itself', async () => {
  await agent.api('/v1/network', 'POST', { name: '+ 50% & "more"', host: '10.0.0.9' });
  const { page, context, dialogs, answers } = await openAgentPage(browser);
  await page.waitForSelector('#prs tbody tr:nth-child(3)');
  answers.push(true);
  await page.click('#prs tbody tr:nth-child(3) button.rm');
  assert.equal(dialogs.at(-1), 'Remove network printer “+ 50% & "more"”?');
  await waitFor(async () => (await agent.api('/v1/printers')).length === 2, 'the removal');
  await context.close();
});

test('phone printing controls follow the agent', async () => {
  const { page, context } = await openAgentPage(browser);
  await page.waitForSelector('#sPr option', { state: 'attached' });
  await waitFor(async () => (await page.textContent('#sMsg')) !== '', 'the phone message');
  assert.equal(await page.textContent('#sMsg'), 'Not paired yet. Pair from Tagwright as described above.');
  assert.equal(await page.isDisabled('#sOn'), true);

  await agent.api('/v1/station', 'POST', { token: 'p'.repeat(40) });
  await page.reload();
  await waitFor(async () => (await page.textContent('#sMsg')).startsWith('Paired.'), 'paired');
  assert.equal(await page.textContent('#sMsg'), 'Paired. Tick “Receive from phones” to start.');
  await page.selectOption('#sPr', TRICKY);
  await page.check('#sOn');
  await waitFor(async () => (await page.textContent('#sMsg')) === 'Receiving · printing on ' + TRICKY, 'receiving');
  assert.equal(await page.getAttribute('#sMsg', 'class'), 'msg ok');
  const info = await agent.api('/v1/info');
  assert.equal(info.station.on, true);
  assert.equal(info.station.printer, TRICKY);
  await waitFor(() => relay.requests.some((r) => r.url === '/api/queue/pull'), 'a pull at the relay');

  await agent.api('/v1/station', 'POST', { printer: '' });
  await page.reload();
  await waitFor(async () => (await page.textContent('#sMsg')).startsWith('Receiving'), 'receiving');
  assert.equal(await page.textContent('#sMsg'), 'Receiving · printing on —');
  await page.uncheck('#sOn');
  await waitFor(async () => (await page.textContent('#sMsg')).startsWith('Paired.'), 'off again');
  await context.close();
});

test('the sign-in box switches the sign-in start entry', async () => {
  const { page, context } = await openAgentPage(browser);
  await waitFor(async () => (await page.textContent('#ver')) !== 'Running', 'the status');
  assert.equal(await page.textContent('#ver'), 'Running · version 1.2.0 · port 41951');
  assert.equal(await page.isChecked('#auto'), false);
  await page.check('#auto');
  await waitFor(() => existsSync(agent.autostartFile), 'the autostart entry');
  await page.uncheck('#auto');
  await waitFor(() => !existsSync(agent.autostartFile), 'the entry removed');
  await context.close();
});

test('the reset asks first, then clears printers and pairing', async () => {
  await agent.api('/v1/network', 'POST', { name: 'Temp', host: '10.0.0.5' });
  const { page, context, dialogs, answers } = await openAgentPage(browser);
  await page.waitForSelector('#prs tbody tr:nth-child(3)');
  answers.push(false);
  await page.click('#agReset');
  assert.equal(dialogs.at(-1), 'Reset the Print Agent?\n\nThe network printers added here and the phone pairing are removed. Printers installed on this computer are not touched.');
  assert.equal((await agent.api('/v1/printers')).length, 3);
  answers.push(true);
  await page.click('#agReset');
  await waitFor(async () => (await page.textContent('#agMsg')) !== '', 'the reset message');
  assert.equal(await page.textContent('#agMsg'), 'The Print Agent is back to its first-install settings.');
  await waitFor(async () => (await page.$$('#prs tbody tr')).length === 1, 'only the installed printer');
  await waitFor(async () => (await page.textContent('#log')).includes('Agent reset to factory settings'), 'the activity');
  await waitFor(async () => (await page.textContent('#sMsg')).startsWith('Not paired'), 'unpaired');
  await context.close();
});

test('at 390 px addresses stay on one line, and the actions column has a name', async () => {
  await agent.api('/v1/network', 'POST', { name: 'Narrow', host: '127.0.0.1', port: netPrinter.port });
  const { page, context } = await openAgentPage(browser, { width: 390, height: 900 });
  await waitFor(async () => (await page.$$('#prs .addr')).length === 2, 'both addresses');
  const addresses = await page.$$eval('#prs .addr', (els) => els.map((e) => [e.textContent, e.getClientRects().length]));
  assert.deepEqual(addresses, [
    ['socket://127.0.0.1:' + installedPrinter.port, 1], ['127.0.0.1:' + netPrinter.port, 1]]);
  assert.equal(await page.getByRole('columnheader', { name: 'Actions' }).count(), 1);
  const [table, room] = await page.$eval('#prs', (t) => [t.offsetWidth, t.parentElement.clientWidth]);
  assert.ok(table <= room, 'the table fits the width: ' + table + ' of ' + room + ' px');
  await context.close();
  await agent.api('/v1/network?name=Narrow', 'DELETE');
});

test('screenshots at 1280 and 390 px wide', async () => {
  mkdirSync(artifacts, { recursive: true });
  for (const width of [1280, 390]) {
    const { page, context } = await openAgentPage(browser, { width, height: 900 });
    await waitFor(async () => (await page.textContent('#ver')) !== 'Running', 'the status');
    await page.screenshot({ path: path.join(artifacts, 'agent-page-' + width + '.png'), fullPage: true });
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, 'no sideways scrolling at ' + width + ' px');
    await context.close();
  }
});
