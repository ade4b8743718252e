// SPDX-License-Identifier: GPL-3.0-or-later
// Tries the add-on on a folder of real pages as a user would: serves the folder on 127.0.0.1,
// presses the button on each page named, and tells how long the page took, how many of its text
// nodes changed, and a sample of those left as they were. Besides the pages named it tries a page
// that holds the first two of them in frames and a page that changes its text after loading.
//   LEXMIRA_CLI=../build/bin/lexmira-cli node tools/try_pages.mjs /usr/share/debian-reference \
//     index.en.html ch05.en.html
// The harness's environment variables apply (test/harness.mjs).

import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  LaunchBrowser,
  PressButton,
  StartPages,
  StartTranslator,
  TextNodes,
} from '../test/harness.mjs';

const [folder, ...names] = process.argv.slice(2);
if (!folder || names.length === 0) {
  console.error('usage: node tools/try_pages.mjs FOLDER PAGE.html...');
  process.exit(2);
}

const translator = await StartTranslator();
const pages = await StartPages();
for (const file of readdirSync(folder)) {
  if (file.endsWith('.html')) pages.add(`/${file}`, readFileSync(join(folder, file), 'utf8'));
}
pages.add(
  '/frames.html',
  '<!DOCTYPE html><html><body><h1>Frames</h1><p>This page holds two frames of the same site.</p>' +
    `<iframe src="/${names[0]}"></iframe><iframe src="/${names[1] ?? names[0]}"></iframe></body></html>`,
);
pages.add(
  '/changing.html',
  '<!DOCTYPE html><html><body><p id="news">Loading the news...</p><script>setTimeout(() => {' +
    "document.getElementById('news').textContent = 'The weather will be cold and wet tomorrow.';" +
    "const p = document.createElement('p'); p.textContent = 'Trains run late because of the snow.';" +
    'document.body.append(p); }, 200);</script></body></html>',
);

const browser = await LaunchBrowser({ language: 'en', translatorPort: translator.port });
try {
  for (const name of [...names, 'frames.html', 'changing.html']) {
    const page = await browser.context.newPage();
    await page.goto(pages.url(`/${name}`));
    await page.waitForTimeout(400);
    const frames = page.frames();
    const before = (await Promise.all(frames.map(TextNodes))).flat();
    const started = Date.now();
    const { run } = await PressButton(browser, page);
    const took = Date.now() - started;
    const after = (await Promise.all(frames.map(TextNodes))).flat();
    const left = [];
    let changed = 0;
    before.forEach((node, i) => {
      if (node.value !== after[i]?.value) ++changed;
      else if (/\p{L}{3}/u.test(node.value) && node.parent !== 'SCRIPT')
        left.push(node.value.trim().slice(0, 40));
    });
    console.log(
      `${name}: ${took} ms, ${run.batches} batches, ${changed} of ${before.length} text nodes changed` +
        (run.error ? `, error ${run.error}` : ''),
    );
    console.log(
      `  left as they were: ${JSON.stringify(left.slice(0, 15))}${left.length > 15 ? ` and ${left.length - 15} more` : ''}`,
    );
    console.log(
      `  first nodes now: ${JSON.stringify(after.slice(0, 4).map((node) => node.value.slice(0, 60)))}`,
    );
    await page.close();
  }
} finally {
  await browser.close();
  await pages.close();
  await translator.stop();
}
