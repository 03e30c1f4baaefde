// What the browser tests run against: the built agent with its own HOME, a private CUPS
// scheduler whose queues deliver to fake printers, fake network printers and a fake relay,
// all on loopback, and Debian's chromium driven by playwright-core.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, chmodSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const AGENT = 'http://127.0.0.1:41951';
export const artifacts = path.join(root, 'test-artifacts');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(check, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(20);
  }
}

// A ZPL host status answer: the three strings a Zebra printer sends back for ~HS.
export function zplStatus({ paperOut = 0, paused = 0, formats = 0, headUp = 0, ribbonOut = 0 } = {}) {
  const pad = (n, w) => String(n).padStart(w, '0');
  return '\x02030,' + paperOut + ',' + paused + ',1218,' + pad(formats, 3) + ',0,0,0,000,0,0,0\x03\r\n' +
    '\x02001,0,' + headUp + ',' + ribbonOut + ',1,2,6,0,00000000,1,000\x03\r\n\x021234,0\x03\r\n';
}

// A label printer on the network: records the bytes of every connection, and answers the
// status questions of ZPL (~HS) and TSPL (ESC !?) as `status` says, without printing them.
export async function fakePrinter() {
  const jobs = [];
  const status = { zpl: zplStatus(), tspl: 0, silent: false, asked: [] };
  const server = createServer((socket) => {
    const chunks = [];
    let question = false;
    socket.on('data', (c) => {
      chunks.push(c);
      const sofar = Buffer.concat(chunks).toString('latin1');
      if (question || (sofar !== '~HS' && sofar !== '\x1b!?')) return;
      question = true;
      status.asked.push(sofar);
      if (!status.silent) socket.write(sofar === '~HS' ? Buffer.from(status.zpl, 'latin1') : Buffer.from([status.tspl]));
    });
    socket.on('end', () => { if (!question) jobs.push(Buffer.concat(chunks)); socket.end(); });
    socket.on('error', () => {});
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    port: server.address().port,
    jobs,
    status,
    clear() { jobs.length = 0; },
    async next(ms = 10000) {
      await waitFor(() => jobs.length > 0, 'a job at the fake printer', ms);
      return jobs.shift();
    },
    close() { server.close(); },
  };
}

// A printer that takes connections and never reads from them: jobs sent to it stay queued.
export async function stalledPrinter() {
  const sockets = [];
  const server = createServer((socket) => { socket.pause(); socket.on('error', () => {}); sockets.push(socket); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    port: server.address().port,
    close() { for (const s of sockets) s.destroy(); server.close(); },
  };
}

// The web service's relay queue: answers every operation with 200 {}.
export async function fakeRelay() {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      requests.push({ url: req.url, body });
      res.setHeader('content-type', 'application/json');
      res.end('{}');
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { address: 'http://127.0.0.1:' + server.address().port, requests, close() { server.close(); } };
}

// A private cupsd with all its state in a temporary folder open to the user lp.
export async function startCups() {
  const dir = mkdtempSync('/tmp/tagwright-browser-cups-');
  chmodSync(dir, 0o755);
  for (const sub of ['state', 'cache', 'spool', 'tmp', 'log', 'ppd']) {
    mkdirSync(path.join(dir, sub));
    chmodSync(path.join(dir, sub), 0o755);
  }
  const socket = path.join(dir, 'cups.sock');
  writeFileSync(path.join(dir, 'cupsd.conf'), [
    'Listen ' + socket, 'LogLevel warn', 'Browsing No', 'WebInterface No', 'DefaultAuthType None',
    '<Location />', '  Order allow,deny', '  Allow all', '</Location>',
    '<Policy default>', '  <Limit All>', '    Order deny,allow', '    Allow all', '  </Limit>', '</Policy>', '',
  ].join('\n'));
  writeFileSync(path.join(dir, 'cups-files.conf'), [
    'ServerRoot ' + dir, 'StateDir ' + dir + '/state', 'CacheDir ' + dir + '/cache',
    'RequestRoot ' + dir + '/spool', 'TempDir ' + dir + '/tmp', 'ServerBin /usr/lib/cups',
    'DataDir /usr/share/cups', 'AccessLog ' + dir + '/log/access_log', 'ErrorLog ' + dir + '/log/error_log',
    'PageLog ' + dir + '/log/page_log', 'User lp', 'Group lp', 'SystemGroup root', '',
  ].join('\n'));
  const env = { ...process.env, CUPS_SERVER: socket };
  const daemon = spawn('cupsd', ['-f', '-c', dir + '/cupsd.conf', '-s', dir + '/cups-files.conf'],
    { stdio: 'ignore', env });
  await waitFor(() => existsSync(socket) && spawnSync('lpstat', ['-r'], { env }).status === 0, 'cupsd');
  return {
    socket,
    addQueue(name, port, options = ['-m', 'raw']) {
      const r = spawnSync('lpadmin', ['-p', name, '-E', '-v', 'socket://127.0.0.1:' + port, ...options],
        { env, encoding: 'utf8' });
      if (r.status !== 0) throw new Error('lpadmin: ' + r.stderr);
    },
    setDefault(name) { spawnSync('lpadmin', ['-d', name], { env }); },
    // Runs a CUPS command-line tool against this scheduler.
    run(...args) {
      const r = spawnSync(args[0], args.slice(1), { env, encoding: 'utf8' });
      if (r.status !== 0) throw new Error(args[0] + ': ' + r.stderr);
    },
    async stop() {
      const exited = new Promise((r) => daemon.once('exit', r));
      daemon.kill('SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The built agent on 127.0.0.1:41951 with a temporary HOME and, optionally, a settings file.
export async function startAgent({ cupsServer, config } = {}) {
  const home = mkdtempSync(path.join(os.tmpdir(), 'tagwright-browser-home-'));
  const configDir = path.join(home, 'config', 'Tagwright Agent');
  mkdirSync(configDir, { recursive: true });
  if (config) writeFileSync(path.join(configDir, 'config.json'), JSON.stringify(config));
  const env = {
    PATH: process.env.PATH, HOME: home, TZ: 'UTC',
    XDG_CONFIG_HOME: path.join(home, 'config'), XDG_DATA_HOME: path.join(home, 'data'),
    CUPS_SERVER: cupsServer || path.join(home, 'no-cups.sock'),
  };
  const child = spawn(path.join(root, 'build/tagwright'), ['-background', '-portable'], { env, stdio: 'ignore' });
  await waitFor(async () => {
    try { return (await fetch(AGENT + '/v1/info')).ok; } catch (e) { return false; }
  }, 'the agent to answer');
  return {
    home,
    autostartFile: path.join(home, 'config', 'autostart', 'tagwright-print-agent.desktop'),
    async api(p, method = 'GET', body) {
      const r = await fetch(AGENT + p, {
        method, headers: { 'x-tagwright': '1', 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      return r.json();
    },
    async stop() {
      const exited = new Promise((r) => child.once('exit', r));
      child.kill('SIGTERM');
      await exited;
      rmSync(home, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// A page of the agent, answering dialogs from `answers` (a queue of true/false/strings)
// and recording their texts in `dialogs`.
export async function openAgentPage(browser, { width = 1280, height = 900 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const dialogs = [];
  const answers = [];
  page.on('dialog', async (d) => {
    dialogs.push(d.message());
    const a = answers.length ? answers.shift() : false;
    if (a === false) await d.dismiss();
    else await d.accept(typeof a === 'string' ? a : undefined);
  });
  await page.goto(AGENT + '/');
  return { page, context, dialogs, answers };
}
