// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on's settings: the port of the translator's local service and the direction of the
// toolbar button. The background and the options page both read them through these functions.

const kDefaultPort = 4357;
const kTargets = ['bg', 'en'];
const kDefaultTarget = 'bg';

// A whole decimal number 1..65535 (as text or number), or null. The port is the only part of the
// service's address that a setting changes, so nothing else can reach the request URL.
function ParsePort(value) {
  const text = String(value).trim();
  if (!/^[0-9]{1,5}$/.test(text)) return null;
  const port = Number(text);
  return port >= 1 && port <= 65535 ? port : null;
}

async function LoadSettings(api) {
  const stored = await api.storage.local.get({ port: kDefaultPort, target: kDefaultTarget });
  return {
    port: ParsePort(stored.port) ?? kDefaultPort,
    target: kTargets.includes(stored.target) ? stored.target : kDefaultTarget,
  };
}

// Keeps only valid values; returns false when something given was not valid.
async function SaveSettings(api, changes) {
  const valid = {};
  let ok = true;
  if ('port' in changes) {
    const port = ParsePort(changes.port);
    if (port === null) ok = false;
    else valid.port = port;
  }
  if ('target' in changes) {
    if (kTargets.includes(changes.target)) valid.target = changes.target;
    else ok = false;
  }
  if (Object.keys(valid).length > 0) await api.storage.local.set(valid);
  return ok;
}
