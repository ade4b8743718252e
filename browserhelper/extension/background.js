// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on's background: the toolbar button and its menu, the badge, and every request to the
// translator. The requests go from here because a public page, and the content script that runs
// beside it, may not reach the loopback address; the add-on's own background may.

if (typeof importScripts === 'function') importScripts('settings.js');

const api = globalThis.browser ?? globalThis.chrome;

const kServicePermission = { origins: ['http://127.0.0.1/*'] };
// One batch of 100 segments of a dense page takes the engine a few seconds; a minute and more
// means the translator hangs.
const kRequestTimeoutMs = 120000;
const kMaxSegments = 100;
const kRecordLimit = 1000;
const kPageScripts = ['page_walk.js', 'page_translation.js'];
const kBadgeColour = '#2b5797';
const kErrorColour = '#b00020';

// What the add-on sent, newest last: each batch with its texts and what came back, and the end
// of each page run. Bounded, so a long session does not hold on to every page it translated.
const batchRecord = [];
const runRecord = [];

function Remember(record, entry) {
  record.push(entry);
  if (record.length > kRecordLimit) record.splice(0, record.length - kRecordLimit);
}

function Text(name, substitutions) {
  return api.i18n.getMessage(name, substitutions);
}

// --- the button ---

let serviceGranted = false;
function CheckServicePermission() {
  return api.permissions.contains(kServicePermission).then((granted) => {
    serviceGranted = granted;
    return granted;
  });
}
CheckServicePermission();
api.permissions.onAdded.addListener(CheckServicePermission);
api.permissions.onRemoved.addListener(CheckServicePermission);

function ShowDirection(target) {
  api.action.setTitle({ title: Text(target === 'en' ? 'titleToEnglish' : 'titleToBulgarian') });
  api.action.setBadgeText({ text: target.toUpperCase() });
  api.action.setBadgeBackgroundColor({ color: kBadgeColour });
}

function MarkTab(tabId, badge, title) {
  api.action.setBadgeText({ tabId, text: badge });
  api.action.setBadgeBackgroundColor({ tabId, color: kErrorColour });
  api.action.setTitle({ tabId, title });
}

function ClearTab(tabId) {
  // null gives the tab the button's common text back.
  api.action.setBadgeText({ tabId, text: null });
  api.action.setBadgeBackgroundColor({ tabId, color: kBadgeColour });
  api.action.setTitle({ tabId, title: null });
}

async function ShowInPage(tabId, message) {
  try {
    await api.scripting.executeScript({ target: { tabId }, files: kPageScripts });
    await api.scripting.executeScript({
      target: { tabId },
      func: (text) => globalThis.lexmiraPage.ShowMessage(text),
      args: [message],
    });
  } catch {
    // A page the add-on may not touch keeps the message in the button's tooltip.
  }
  MarkTab(tabId, '!', message);
}

// The toolbar button. Firefox grants the add-on its access to 127.0.0.1 only at run time and only
// while it handles the user's click, so the permission is asked for before anything is awaited.
function OnButton(tab) {
  const granted = serviceGranted
    ? Promise.resolve(true)
    : api.permissions.request(kServicePermission).catch(() => false);
  return StartPage(tab.id, granted);
}

async function StartPage(tabId, granted) {
  if (!(await granted)) {
    await ShowInPage(tabId, Text('noAccess'));
    return { started: false };
  }
  serviceGranted = true;
  const { target } = await LoadSettings(api);
  try {
    await api.scripting.executeScript({ target: { tabId }, files: kPageScripts });
    const [injection] = await api.scripting.executeScript({
      target: { tabId },
      func: (direction) => globalThis.lexmiraPage.Start(direction),
      args: [target],
    });
    const answer = injection.result;
    if (answer.started) {
      api.action.setTitle({ tabId, title: Text('titleRunning') });
      api.action.setBadgeText({ tabId, text: '0%' });
    }
    return answer;
  } catch {
    // The browser's own pages and the add-on stores cannot be scripted.
    MarkTab(tabId, '×', Text('cannotTranslatePage'));
    return { started: false };
  }
}

// Ends the page's run after the batch in hand.
async function StopPage(tabId) {
  try {
    const [injection] = await api.scripting.executeScript({
      target: { tabId },
      func: () => globalThis.lexmiraPage?.Stop() ?? false,
    });
    return injection.result;
  } catch {
    return false;
  }
}

api.action.onClicked.addListener(OnButton);

// A tab that goes to another page ends what its button showed for the last one.
api.tabs.onUpdated.addListener((tabId, change) => {
  if (change.status !== 'loading') return;
  shownProgress.delete(tabId);
  ClearTab(tabId);
});

const kMenuBulgarian = 'to-bg';
const kMenuEnglish = 'to-en';
const kMenuStop = 'stop';

async function CreateMenu() {
  const { target } = await LoadSettings(api);
  await api.contextMenus.removeAll();
  const menu = [
    { id: kMenuBulgarian, type: 'radio', title: Text('menuToBulgarian'), checked: target === 'bg' },
    { id: kMenuEnglish, type: 'radio', title: Text('menuToEnglish'), checked: target === 'en' },
    { id: 'separator', type: 'separator' },
    { id: kMenuStop, title: Text('menuStop') },
  ];
  for (const item of menu) api.contextMenus.create({ ...item, contexts: ['action'] });
}

api.runtime.onInstalled.addListener(CreateMenu);
api.runtime.onStartup?.addListener(CreateMenu);

api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === kMenuBulgarian) SaveSettings(api, { target: 'bg' });
  if (info.menuItemId === kMenuEnglish) SaveSettings(api, { target: 'en' });
  if (info.menuItemId === kMenuStop && tab) StopPage(tab.id);
});

api.storage.onChanged.addListener((changes, area) => {
  if (area !== 'local' || !changes.target) return;
  LoadSettings(api).then(({ target }) => {
    ShowDirection(target);
    api.contextMenus.update(kMenuBulgarian, { checked: target === 'bg' });
    api.contextMenus.update(kMenuEnglish, { checked: target === 'en' });
  });
});

LoadSettings(api).then(({ target }) => ShowDirection(target));

// --- the requests ---

function IsBatch(q) {
  if (typeof q === 'string') return true;
  return (
    Array.isArray(q) &&
    q.length >= 1 &&
    q.length <= kMaxSegments &&
    q.every((text) => typeof text === 'string')
  );
}

// An answer of the service's JSON API matches its question: a text for a text, an array of as
// many texts for an array.
function Matches(q, translated) {
  if (typeof q === 'string') return typeof translated === 'string';
  return (
    Array.isArray(translated) &&
    translated.length === q.length &&
    translated.every((text) => typeof text === 'string')
  );
}

// One batch is one POST /translate: the service translates an array as one connected batch and
// answers it in order.
async function AskService(port, q, target) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), kRequestTimeoutMs);
  try {
    let response;
    try {
      response = await fetch(`http://127.0.0.1:${port}/translate`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ q, target }),
        signal: abort.signal,
        credentials: 'omit',
        cache: 'no-store',
      });
    } catch {
      if (abort.signal.aborted) return { error: 'timedOut', message: Text('timedOut') };
      return { error: 'notRunning', message: Text('notRunning') };
    }
    if (!response.ok) {
      return { error: 'refused', message: Text('refused', [String(response.status)]) };
    }
    let answer;
    try {
      answer = await response.json();
    } catch {
      return { error: 'badAnswer', message: Text('badAnswer') };
    }
    if (!answer || !Matches(q, answer.translatedText)) {
      return { error: 'badAnswer', message: Text('badAnswer') };
    }
    return { translations: answer.translatedText };
  } finally {
    clearTimeout(timer);
  }
}

// The settings as last read; a page sends hundreds of batches, and the storage is read again only
// when a setting changes.
let settings = null;
api.storage.onChanged.addListener((changes, area) => {
  if (area === 'local') settings = null;
});

// The progress last shown on each tab's badge, so the badge changes only when the figure does.
const shownProgress = new Map();
api.tabs.onRemoved.addListener((tabId) => shownProgress.delete(tabId));

async function TranslateBatch(message, tabId) {
  if (!IsBatch(message.q) || !kTargets.includes(message.target)) {
    return { error: 'badAnswer', message: Text('badAnswer') };
  }
  const progress = Math.max(0, Math.min(100, Math.round(Number(message.progress) || 0)));
  if (shownProgress.get(tabId) !== progress) {
    shownProgress.set(tabId, progress);
    api.action.setBadgeText({ tabId, text: `${progress}%` });
  }
  settings ??= await LoadSettings(api);
  const { port } = settings;
  const answer = await AskService(port, message.q, message.target);
  Remember(batchRecord, {
    tabId,
    run: message.run,
    target: message.target,
    q: message.q,
    translations: answer.translations ?? null,
    error: answer.error ?? null,
  });
  return answer;
}

function EndRun(message, tabId) {
  shownProgress.delete(tabId);
  Remember(runRecord, {
    tabId,
    run: message.run,
    batches: message.batches,
    stopped: Boolean(message.stopped),
    error: message.error ?? null,
  });
  if (message.error) MarkTab(tabId, '!', message.errorMessage ?? Text('badAnswer'));
  else ClearTab(tabId);
}

// Only the add-on's own page scripts talk to the background; pages have no way in.
function FromOwnPage(sender) {
  return sender?.id === api.runtime.id && Boolean(sender.tab);
}

// A page run sends its batches over a port and is answered on it, each answer with its batch's id.
api.runtime.onConnect.addListener((port) => {
  if (port.name !== 'lexmira-page' || !FromOwnPage(port.sender)) {
    port.disconnect();
    return;
  }
  const tabId = port.sender.tab.id;
  port.onMessage.addListener((request) => {
    if (request?.message?.type !== 'lexmira-batch') return;
    TranslateBatch(request.message, tabId)
      .catch(() => ({ error: 'badAnswer', message: Text('badAnswer') }))
      .then((answer) => {
        try {
          port.postMessage({ id: request.id, answer });
        } catch {
          // The page went away meanwhile.
        }
      });
  });
});

api.runtime.onMessage.addListener((message, sender) => {
  if (FromOwnPage(sender) && message?.type === 'lexmira-done') EndRun(message, sender.tab.id);
  return false;
});

// Playwright cannot press a toolbar button: the tests press it, and read the record, through this.
globalThis.lexmiraTestHook = {
  async tabFor(url) {
    const [tab] = await api.tabs.query({ url });
    return tab ? tab.id : null;
  },
  press: (tabId) => api.tabs.get(tabId).then(OnButton),
  stop: (tabId) => StopPage(tabId),
  batches: () => structuredClone(batchRecord),
  runs: () => structuredClone(runRecord),
};
