// SPDX-License-Identifier: GPL-3.0-or-later
// One run over a page: the walk's entries go to the translator batch by batch, through the
// add-on's background, and each translation goes back into the node it came from. A batch ends
// at an entry the walk marked or after 100 entries. The texts of a batch are read when the batch
// is sent, so a page that changed its text after loading is translated as it now stands.

function LexmiraPage() {
  const api = globalThis.browser ?? globalThis.chrome;
  const kMaxSegments = 100;
  const kMessageSeconds = 30;
  const walk = globalThis.lexmiraWalk;

  let running = false;
  let stopRequested = false;
  let runs = 0;

  // The white space a node starts and ends with stays its own: the translator gives its text
  // without it, and words of neighbouring nodes must not run together.
  function Reclothe(original, translated) {
    const lead = original.match(/^\s*/u)[0];
    const trail = lead.length === original.length ? '' : original.match(/\s*$/u)[0];
    return lead + translated.trim() + trail;
  }

  function ReadValue(node) {
    try {
      return node.nodeValue ?? '';
    } catch {
      // A node that cannot be read carries no text into its batch.
      return '';
    }
  }

  function BodyTextNodes(body) {
    return Array.from(body.childNodes).filter((node) => node.nodeType === Node.TEXT_NODE);
  }

  // The entries from `start` that make one batch, with their texts as they stand now.
  function Gather(entries, start) {
    const first = entries[start];
    if (first.body) {
      const nodes = BodyTextNodes(first.body);
      const value = nodes.map(ReadValue).join('');
      return { body: first.body, nodes, value, q: value, end: start };
    }
    const items = [];
    let end = start;
    for (let j = start; j < entries.length && !entries[j].body; ++j) {
      items.push({ node: entries[j].node, value: ReadValue(entries[j].node) });
      end = j;
      if (stopRequested || entries[j].breakAfter || items.length === kMaxSegments) break;
    }
    return { items, q: items.map((item) => item.value), end };
  }

  function WriteBack(batch, translations) {
    if (batch.body) {
      const translated = translations;
      if (typeof translated !== 'string' || walk.IsBlank(translated)) return 0;
      // The body is written as text: what the translator gives back never becomes mark-up.
      const nodes = BodyTextNodes(batch.body);
      if (nodes.map(ReadValue).join('') !== batch.value || nodes.length === 0) return 0;
      nodes[0].nodeValue = Reclothe(batch.value, translated);
      for (const node of nodes.slice(1)) node.remove();
      return 1;
    }
    let written = 0;
    batch.items.forEach((item, k) => {
      const translated = translations[k];
      if (typeof translated !== 'string' || walk.IsBlank(translated)) return;
      try {
        // A node the page changed while its batch was away keeps the page's newer text.
        if (ReadValue(item.node) !== item.value) return;
        item.node.nodeValue = Reclothe(item.value, translated);
        ++written;
      } catch {
        // One node that cannot be written does not stop the others.
      }
    });
    return written;
  }

  // The run's line to the background: one port for all its batches, which costs far less per
  // batch than a message of its own. A port the background dropped (the browser may stop an idle
  // background) is opened again once for the batch in hand.
  function OpenChannel() {
    let port = null;
    let asked = 0;
    const pending = new Map();
    function Connect() {
      port = api.runtime.connect({ name: 'lexmira-page' });
      port.onMessage.addListener((reply) => {
        pending.get(reply?.id)?.(reply.answer ?? null);
        pending.delete(reply?.id);
      });
      port.onDisconnect.addListener(() => {
        port = null;
        for (const done of pending.values()) done(null);
        pending.clear();
      });
    }
    function AskOnce(message) {
      return new Promise((done) => {
        try {
          if (!port) Connect();
          const id = ++asked;
          pending.set(id, done);
          port.postMessage({ id, message });
        } catch {
          done(null);
        }
      });
    }
    return {
      async Ask(message) {
        const answer = (await AskOnce(message)) ?? (await AskOnce(message));
        return answer ?? { error: 'badAnswer', message: api.i18n.getMessage('badAnswer') };
      },
      Close() {
        try {
          port?.disconnect();
        } catch {
          // Already gone.
        }
      },
    };
  }

  async function TranslateCollected(entries, target, run, channel) {
    let batches = 0;
    let i = 0;
    while (i < entries.length) {
      const progress = Math.round(((i + 1) * 100) / entries.length);
      const batch = Gather(entries, i);
      if (stopRequested) return { batches, stopped: true };
      const texts = typeof batch.q === 'string' ? [batch.q] : batch.q;
      if (texts.some((text) => !walk.IsBlank(text))) {
        const answer = await channel.Ask({
          type: 'lexmira-batch',
          run,
          target,
          progress,
          q: batch.q,
        });
        ++batches;
        if (answer.error) {
          ShowMessage(answer.message);
          return { batches, stopped: false, error: answer.error, errorMessage: answer.message };
        }
        WriteBack(batch, answer.translations);
      }
      i = batch.end + 1;
    }
    return { batches, stopped: false };
  }

  function Start(target) {
    if (running) return { started: false, busy: true };
    running = true;
    stopRequested = false;
    const run = `${Date.now()}-${++runs}`;
    let entries = [];
    try {
      entries = walk.CollectPage(document);
    } catch {
      entries = [];
    }
    const channel = OpenChannel();
    TranslateCollected(entries, target, run, channel)
      .catch(() => ({ batches: 0, stopped: false, error: 'badAnswer' }))
      .then((outcome) => {
        running = false;
        channel.Close();
        return api.runtime.sendMessage({ type: 'lexmira-done', run, ...outcome });
      })
      .catch(() => {
        // The background may be gone (the add-on reloaded); the page is done either way.
      });
    return { started: true, run, entries: entries.length };
  }

  // Ends the run after the batch in hand; true when a run was going.
  function Stop() {
    if (!running) return false;
    stopRequested = true;
    return true;
  }

  // A notice at the top of the page, kept apart from the page's own styles and from later walks.
  function ShowMessage(text) {
    const kHostId = 'lexmira-message';
    document.getElementById(kHostId)?.remove();
    const host = document.createElement('div');
    host.id = kHostId;
    host.style.cssText =
      'all: initial; position: fixed; top: 12px; right: 12px; z-index: 2147483647;';
    const shadow = host.attachShadow({ mode: 'open' });
    const style = document.createElement('style');
    style.textContent = `
      .box { display: flex; gap: 12px; align-items: flex-start; max-width: 28em;
             padding: 12px 14px; border: 1px solid #b00020; border-radius: 6px;
             background: #fff; color: #1b1b1b; font: 14px/1.4 sans-serif;
             box-shadow: 0 2px 8px rgba(0, 0, 0, 0.25); }
      .text { white-space: pre-line; }
      button { border: none; background: none; font-size: 18px; line-height: 1; cursor: pointer; }`;
    const box = document.createElement('div');
    box.className = 'box';
    box.setAttribute('role', 'alert');
    const message = document.createElement('div');
    message.className = 'text';
    message.textContent = text;
    const close = document.createElement('button');
    close.textContent = '×';
    close.title = api.i18n.getMessage('closeMessage');
    close.addEventListener('click', () => host.remove());
    box.append(message, close);
    shadow.append(style, box);
    (document.body ?? document.documentElement).append(host);
    setTimeout(() => host.remove(), kMessageSeconds * 1000);
  }

  function Alive() {
    try {
      return Boolean(api.runtime?.id);
    } catch {
      return false;
    }
  }

  return { Start, Stop, ShowMessage, Alive };
}

// A page keeps its run between presses. After the add-on was reloaded, what an earlier copy left
// here can no longer reach the background and is replaced.
if (!globalThis.lexmiraPage?.Alive()) globalThis.lexmiraPage = LexmiraPage();
