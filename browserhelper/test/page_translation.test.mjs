// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on in Chromium against pages on 127.0.0.1, with the real translator behind it: which
// text nodes go in which batch, and that each translation comes back into its own node.
// The wording of a translation is the engine's business; here a node counts as translated when
// its text came back non-empty and different.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  LaunchBrowser,
  PressButton,
  StartPages,
  StartRelay,
  StartTranslator,
  TextNodes,
} from './harness.mjs';

let translator;
let relay;
let pages;
let browser;

before(async () => {
  translator = await StartTranslator();
  relay = await StartRelay(translator.port);
  pages = await StartPages();
  browser = await LaunchBrowser({ language: 'en', translatorPort: relay.port });
});

after(async () => {
  await browser?.close();
  await pages?.close();
  await relay?.close();
  await translator?.stop();
});

function Page(body, head = '') {
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Test page</title>${head}</head><body>${body}</body></html>`;
}

async function Open(path, html, context = browser.context) {
  pages.add(path, html);
  const page = await context.newPage();
  await page.goto(pages.url(path));
  return page;
}

// Every text of every batch came back into the node it was read from: the node now holds its
// translation, with its own spaces around it, or, where the translation is empty (an English
// article has no word of its own in Bulgarian), its text as it was. Each batch that holds a word
// changed at least one node. Every node not sent is as it was.
function AssertWrittenBack(batches, nodesBefore, nodesAfter) {
  assert.equal(nodesAfter.length, nodesBefore.length, 'no text node was added or lost');
  let i = 0;
  for (const batch of batches) {
    const sent = typeof batch.q === 'string' ? [batch.q] : batch.q;
    const translated = typeof batch.q === 'string' ? [batch.translations] : batch.translations;
    let changed = 0;
    sent.forEach((text, k) => {
      while (i < nodesBefore.length && nodesBefore[i].value !== text) {
        assert.equal(nodesAfter[i].value, nodesBefore[i].value, `node ${i} was not sent and stays`);
        ++i;
      }
      assert.ok(i < nodesBefore.length, `"${text}" was sent in page order`);
      const now = nodesAfter[i].value;
      if (translated[k].trim() === '') {
        assert.equal(now, text, `"${text}" came back empty and stays as it was`);
      } else {
        assert.equal(now.trim(), translated[k].trim(), `node ${i} holds its own translation`);
        assert.equal(
          now.match(/^\s*/)[0],
          text.match(/^\s*/)[0],
          'the node keeps its leading space',
        );
        assert.equal(
          now.match(/\s*$/)[0],
          text.match(/\s*$/)[0],
          'the node keeps its trailing space',
        );
        if (now !== text) ++changed;
      }
      ++i;
    });
    if (sent.some((text) => /\p{L}/u.test(text))) {
      assert.ok(changed > 0, `the batch ${JSON.stringify(sent)} was translated`);
    }
  }
  for (; i < nodesBefore.length; ++i) {
    assert.equal(nodesAfter[i].value, nodesBefore[i].value, `node ${i} was not sent and stays`);
  }
}

test('the walk cuts a page into batches at its marks and writes each piece back', async (t) => {
  const cases = [
    {
      name: 'a paragraph broken by a link is one batch of three nodes',
      body: '<p>Read the <a href="#manual">short manual</a> before you start the machine.</p>',
      batches: [['Read the ', 'short manual', ' before you start the machine.']],
    },
    {
      name: 'two paragraphs are two batches',
      body: '<p>The house is very old.</p><p>Our garden is green and large.</p>',
      batches: [['The house is very old.'], ['Our garden is green and large.']],
    },
    {
      name: 'a bar between two links stands alone',
      body: '<p><a href="#a">Home page</a> | <a href="#b">Contact us</a></p>',
      batches: [['Home page'], [' | '], ['Contact us']],
    },
    {
      name: 'list items and headings end their batches',
      body: '<h2>Good books</h2><ul><li>The first book</li><li>The <b>second</b> book</li></ul>',
      batches: [['Good books'], ['The first book'], ['The ', 'second', ' book']],
    },
    {
      name: 'text directly in the body beside elements and blank nodes are left out',
      body: 'Loose words here <p>The dog sleeps.<span>\u00a0</span></p> more loose words',
      batches: [['The dog sleeps.']],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const page = await Open(`/walk/${cases.indexOf(c)}.html`, Page(c.body));
      const nodesBefore = await TextNodes(page);
      const { run, batches } = await PressButton(browser, page);
      assert.equal(run.error, null);
      assert.deepEqual(
        batches.map((batch) => batch.q),
        c.batches,
      );
      assert.ok(batches.every((batch) => batch.target === 'bg'));
      AssertWrittenBack(batches, nodesBefore, await TextNodes(page));
      await page.close();
    });
  }
});

function UnmarkedNodes(count) {
  const words = [
    'the red house',
    'a small town',
    'the cold water',
    'my new book',
    'your old friend',
  ];
  const items = [];
  for (let i = 0; i < count; ++i) items.push(`<b>${words[i % words.length]} ${i + 1}</b>`);
  return `<div>${items.join(' ')}</div>`;
}

test('250 unmarked nodes go as 100, 100 and 50', async () => {
  relay.origins.length = 0;
  const page = await Open('/unmarked.html', Page(UnmarkedNodes(250)));
  const nodesBefore = await TextNodes(page);
  const { run, batches } = await PressButton(browser, page);
  assert.equal(run.error, null);
  assert.deepEqual(
    batches.map((batch) => batch.q.length),
    [100, 100, 50],
  );
  assert.deepEqual(
    batches.flatMap((batch) => batch.q),
    nodesBefore.map((node) => node.value),
  );
  AssertWrittenBack(batches, nodesBefore, await TextNodes(page));
  // The service lets in the add-on's own origin and no web page's.
  assert.equal(relay.origins.length, 3);
  assert.ok(
    relay.origins.every((origin) => /^chrome-extension:\/\/[a-p]{32}$/.test(origin)),
    relay.origins,
  );
});

test('script, style, noscript and textarea contents are never sent nor touched', async () => {
  const hidden = [
    ['SCRIPT', 'window.greeting = "the red house";'],
    ['STYLE', 'p { color: green; }'],
    ['NOSCRIPT', 'Turn on scripts to see the big map.'],
    ['TEXTAREA', 'Write your long letter here.'],
  ];
  const body =
    `<script>${hidden[0][1]}</script><p>The old car is fast.</p>` +
    `<div><style>${hidden[1][1]}</style><noscript>${hidden[2][1]}</noscript>` +
    `<textarea>${hidden[3][1]}</textarea><script>${hidden[0][1]}</script></div>`;
  const page = await Open('/hidden.html', Page(body));
  const { batches } = await PressButton(browser, page);
  assert.deepEqual(
    batches.map((batch) => batch.q),
    [['The old car is fast.']],
  );
  const after = await TextNodes(page);
  for (const [element, text] of hidden) {
    const inside = after.filter((node) => node.parent === element).map((node) => node.value);
    assert.ok(
      inside.length > 0 && inside.every((value) => value === text),
      `${element}: ${inside}`,
    );
  }
  assert.equal(await page.locator('textarea').inputValue(), hidden[3][1]);
});

test('a body of text alone is translated as one text and written back as text', async () => {
  const page = await Open(
    '/body-text.html',
    Page('The cat &lt;b&gt;sleeps&lt;/b&gt; on the warm bed.'),
  );
  const { run, batches } = await PressButton(browser, page);
  assert.equal(run.error, null);
  assert.deepEqual(
    batches.map((batch) => batch.q),
    ['The cat <b>sleeps</b> on the warm bed.'],
  );
  const body = await page.evaluate(() => ({
    elements: document.body.children.length,
    text: document.body.textContent,
  }));
  assert.equal(body.elements, 0, 'the translation did not become mark-up');
  assert.equal(body.text.trim(), batches[0].translations.trim());
  assert.notEqual(body.text, batches[0].q);
});

test('a same-origin frame follows the main document; a frame of another origin is left alone', async () => {
  pages.add('/frame-inner.html', Page('<p>The window of the kitchen is open.</p>'));
  pages.add('/frame-foreign.html', Page('<p>This letter is from a foreign land.</p>'));
  const foreign = `http://localhost:${pages.port}/frame-foreign.html`;
  const page = await Open(
    '/frames.html',
    Page(
      `<p>The first line of the main page.</p><iframe src="/frame-inner.html"></iframe>` +
        `<iframe src="${foreign}"></iframe><p>The last line of the main page.</p>`,
    ),
  );
  const inner = page.frames().find((frame) => frame.url().endsWith('/frame-inner.html'));
  const other = page.frames().find((frame) => frame.url().startsWith('http://localhost'));
  const innerBefore = await TextNodes(inner);
  const otherBefore = await TextNodes(other);
  const { run, batches } = await PressButton(browser, page);
  assert.equal(run.error, null);
  assert.deepEqual(
    batches.map((batch) => batch.q),
    [
      ['The first line of the main page.'],
      ['The last line of the main page.'],
      ['The window of the kitchen is open.'],
    ],
  );
  AssertWrittenBack(batches.slice(2), innerBefore, await TextNodes(inner));
  assert.deepEqual(await TextNodes(other), otherBefore);
});

test('the direction chosen for the button goes with every batch', async () => {
  const { background } = browser;
  await background.evaluate(() => chrome.storage.local.set({ target: 'en' }));
  try {
    const page = await Open(
      '/bulgarian.html',
      Page('<p>Къщата е много стара.</p><p>Градината е зелена.</p>'),
    );
    const nodesBefore = await TextNodes(page);
    const { run, batches } = await PressButton(browser, page);
    assert.equal(run.error, null);
    assert.deepEqual(
      batches.map((batch) => [batch.target, batch.q]),
      [
        ['en', ['Къщата е много стара.']],
        ['en', ['Градината е зелена.']],
      ],
    );
    AssertWrittenBack(batches, nodesBefore, await TextNodes(page));
  } finally {
    await background.evaluate(() => chrome.storage.local.set({ target: 'bg' }));
  }
});

test("a node the page changes while its batch is away keeps the page's new text", async () => {
  const page = await Open(
    '/changing.html',
    Page('<p>The bus is late <b>again today</b> because of snow.</p>'),
  );
  relay.hold();
  const { run, batches } = await PressButton(browser, page, {
    async whileRunning() {
      await page.evaluate(() => {
        document.querySelector('b').firstChild.nodeValue = 'every single day';
      });
      relay.release();
    },
  });
  assert.equal(run.error, null);
  assert.deepEqual(
    batches.map((batch) => batch.q),
    [['The bus is late ', 'again today', ' because of snow.']],
  );
  const nodes = await TextNodes(page);
  assert.equal(nodes[1].value, 'every single day');
  const [first, , last] = batches[0].translations;
  assert.deepEqual([nodes[0].value.trim(), nodes[2].value.trim()], [first.trim(), last.trim()]);
  assert.notEqual(nodes[0].value, 'The bus is late ');
});

test('a second press while a page is translated does nothing; Stop ends the run after the batch in hand', async () => {
  const page = await Open('/stopped.html', Page(UnmarkedNodes(250)));
  const nodesBefore = await TextNodes(page);
  // The first batch waits in the relay while the button is pressed again and Stop is given.
  relay.hold();
  let second = null;
  const { run, batches } = await PressButton(browser, page, {
    async whileRunning(tabId) {
      second = await browser.background.evaluate((id) => lexmiraTestHook.press(id), tabId);
      assert.equal(
        await browser.background.evaluate((id) => lexmiraTestHook.stop(id), tabId),
        true,
      );
      relay.release();
    },
  });
  assert.deepEqual(second, { started: false, busy: true });
  assert.equal(run.stopped, true);
  assert.deepEqual(
    batches.map((batch) => batch.q.length),
    [100],
  );
  const nodesAfter = await TextNodes(page);
  AssertWrittenBack(batches, nodesBefore, nodesAfter);
  assert.deepEqual(nodesAfter.slice(100), nodesBefore.slice(100), 'the rest is untouched');
});

test('with the translator stopped the user is told so, in the browser interface language', async (t) => {
  // A clean end also means a sanitizer build of the service found nothing to report.
  assert.deepEqual(await translator.stop(), { code: 0, signal: null });
  await browser.background.evaluate((port) => chrome.storage.local.set({ port }), translator.port);
  const messages = {
    en: 'Lexmira 2 is not running.\r\nStart Lexmira to use this function.',
    bg: 'Lexmira 2 не е стартиран.\r\nЗа да ползвате тази функция, стартирайте Lexmira!',
  };
  for (const language of ['en', 'bg']) {
    await t.test(language, async () => {
      const other =
        language === 'en'
          ? null
          : await LaunchBrowser({ language, translatorPort: translator.port });
      const using = other ?? browser;
      try {
        const body = '<p>The shop opens at nine.</p>';
        const page = await Open(`/not-running-${language}.html`, Page(body), using.context);
        const { run, batches } = await PressButton(using, page);
        assert.equal(run.error, 'notRunning');
        assert.equal(batches.length, 1);
        const notice = page.locator('#lexmira-message [role=alert]');
        await notice.waitFor({ state: 'visible' });
        assert.equal(await notice.locator('.text').textContent(), messages[language]);
        assert.equal(await page.locator('p').textContent(), 'The shop opens at nine.');
      } finally {
        await other?.close();
      }
    });
  }
});
