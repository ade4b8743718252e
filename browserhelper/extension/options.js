// SPDX-License-Identifier: GPL-3.0-or-later
// The options page: the port of the translator's local service and the button's direction.

const api = globalThis.browser ?? globalThis.chrome;

for (const element of document.querySelectorAll('[data-text]')) {
  element.textContent = api.i18n.getMessage(element.dataset.text);
}

const port = document.getElementById('port');
const target = document.getElementById('target');
const status = document.getElementById('status');

LoadSettings(api).then((settings) => {
  port.value = String(settings.port);
  target.value = settings.target;
});

document.getElementById('settings').addEventListener('submit', async (event) => {
  event.preventDefault();
  const saved = await SaveSettings(api, { port: port.value, target: target.value });
  status.className = saved ? '' : 'error';
  status.textContent = api.i18n.getMessage(saved ? 'optionsSaved' : 'optionsBadPort');
});
