// SPDX-License-Identifier: GPL-3.0-or-later
// What the add-on's tests run against: the real translator (lexmira-cli serve) on a free port,
// test pages served on 127.0.0.1, and Chromium with the unpacked add-on loaded.
//
// Environment: LEXMIRA_CLI the lexmira-cli to run (required), LEXMIRA_DATA its data directory
// (default: the one beside the program), LEXMIRA_ADDON the unpacked Chromium add-on (default:
// built into a temporary directory), CHROMIUM the browser (default: chromium on PATH).

import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const kTranslatorStartMs = 180000;

export function TempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

function FindOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    const candidate = join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not here
    }
  }
  return null;
}

export function FreePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// lexmira-cli serve on a free port, ready once it says it is serving.
export async function StartTranslator() {
  const cli = process.env.LEXMIRA_CLI;
  if (!cli) throw new Error('LEXMIRA_CLI must name the lexmira-cli to test with');
  const port = await FreePort();
  const args = ['serve', '--port', String(port)];
  if (process.env.LEXMIRA_DATA) args.push('--data', process.env.LEXMIRA_DATA);
  const child = spawn(cli, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const exited = new Promise((done) =>
    child.once('exit', (code, signal) => done({ code, signal })),
  );
  await new Promise((done, fail) => {
    const timer = setTimeout(
      () => fail(new Error(`lexmira-cli did not start: ${output}`)),
      kTranslatorStartMs,
    );
    const read = (chunk) => {
      output += chunk;
      if (output.includes('serving translations')) {
        clearTimeout(timer);
        done();
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    exited.then(({ code }) => {
      clearTimeout(timer);
      fail(new Error(`lexmira-cli ended with ${code}: ${output}`));
    });
  });
  return {
    port,
    // Gives how the translator ended: {code: 0, signal: null} when it stopped cleanly.
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      return exited;
    },
  };
}

// A relay between the add-on and the translator that can hold the requests back, so a test can
// act while a batch is on its way. It names the translator's own address in Host, which the
// service checks.
export async function StartRelay(targetPort) {
  let held = null;
  // The Origin of every request relayed, in order.
  const origins = [];
  const server = createServer(async (request, response) => {
    origins.push(request.headers.origin ?? null);
    if (held) await held.promise;
    const headers = { ...request.headers, host: `127.0.0.1:${targetPort}` };
    const forward = httpRequest(
      { host: '127.0.0.1', port: targetPort, method: request.method, path: request.url, headers },
      (answer) => {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      },
    );
    forward.on('error', () => response.destroy());
    request.pipe(forward);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    port: server.address().port,
    origins,
    hold() {
      let release;
      const promise = new Promise((done) => (release = done));
      held = { promise, release };
    },
    release() {
      held?.release();
      held = null;
    },
    close: () => new Promise((done) => server.close(done)),
  };
}

// Pages served from a table of paths and HTML texts, on 127.0.0.1 (and so also reachable as
// localhost, which is another origin).
export async function StartPages() {
  const pages = new Map();
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const html = pages.get(path);
    if (html === undefined) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': 'text/html; charset=utf-8',
      'Cache-Control': 'no-store',
    });
    response.end(html);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    port,
    url: (path) => `http://127.0.0.1:${port}${path}`,
    add: (path, html) => pages.set(path, html),
    close: () => new Promise((done) => server.close(done)),
  };
}

function BuildAddon() {
  if (process.env.LEXMIRA_ADDON) return { dir: process.env.LEXMIRA_ADDON, remove() {} };
  const out = TempDir('lexmira-addon-');
  execFileSync(process.execPath, [join(root, 'tools', 'build.mjs'), '--out', out.dir, '--no-zip'], {
    stdio: 'ignore',
  });
  return { dir: join(out.dir, 'chromium'), remove: out.remove };
}

// Chromium with the add-on, its interface in `language`. The add-on's background is returned as
// `background`, where the tests reach its test hook.
export async function LaunchBrowser({ language, translatorPort }) {
  const executablePath = process.env.CHROMIUM ?? FindOnPath('chromium');
  if (!executablePath) throw new Error('no chromium on PATH; set CHROMIUM');
  const addon = BuildAddon();
  const profile = TempDir('lexmira-profile-');
  const context = await chromium.launchPersistentContext(profile.dir, {
    executablePath,
    headless: true,
    // Chromium takes its interface language from LANGUAGE.
    env: { ...process.env, LANGUAGE: language },
    args: [
      `--disable-extensions-except=${addon.dir}`,
      `--load-extension=${addon.dir}`,
      // The machine has no network: nothing may try to reach out.
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const background = context.serviceWorkers()[0] ?? (await context.waitForEvent('serviceworker'));
  await background.evaluate((port) => chrome.storage.local.set({ port }), translatorPort);
  return {
    context,
    background,
    async close() {
      await context.close();
      profile.remove();
      addon.remove();
    },
  };
}

// Presses the add-on's button for the page and waits for its run to end. Gives the run's record
// and the batches it sent, in order. `whileRunning(tabId)` runs after the press has started the
// run and before the wait.
export async function PressButton(browser, page, { whileRunning } = {}) {
  const { background } = browser;
  const tabId = await background.evaluate((url) => lexmiraTestHook.tabFor(url), page.url());
  if (tabId === null) throw new Error(`no tab shows ${page.url()}`);
  const answer = await background.evaluate((id) => lexmiraTestHook.press(id), tabId);
  if (!answer.started) return { answer, run: null, batches: [] };
  if (whileRunning) await whileRunning(tabId);
  const run = await background.evaluate(async (id) => {
    for (;;) {
      const found = lexmiraTestHook.runs().find((entry) => entry.run === id);
      if (found) return found;
      await new Promise((done) => setTimeout(done, 50));
    }
  }, answer.run);
  const batches = (await background.evaluate(() => lexmiraTestHook.batches())).filter(
    (batch) => batch.run === answer.run,
  );
  return { answer, run, batches };
}

// The text nodes of the body of a frame's document that hold more than white space, in document order, with
// the element each one is in.
export function TextNodes(frame) {
  return frame.evaluate(() => {
    const nodes = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.nodeValue.trim() !== '')
        nodes.push({ value: node.nodeValue, parent: node.parentNode.nodeName });
    }
    return nodes;
  });
}
