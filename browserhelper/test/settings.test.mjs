// SPDX-License-Identifier: GPL-3.0-or-later
// The add-on's settings as the options page and the background read and write them.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { runInNewContext } from 'node:vm';

const source = readFileSync(new URL('../extension/settings.js', import.meta.url), 'utf8');

// settings.js in a context of its own, with an in-memory storage in place of the browser's.
function LoadScript(stored = {}) {
  const context = {};
  runInNewContext(source, context);
  const api = {
    storage: {
      local: {
        data: { ...stored },
        async get(defaults) {
          return { ...defaults, ...this.data };
        },
        async set(values) {
          Object.assign(this.data, values);
        },
      },
    },
  };
  return { ...context, api };
}

test('only a whole number from 1 to 65535 is a port', () => {
  const { ParsePort } = LoadScript();
  const cases = [
    ['4357', 4357],
    [8080, 8080],
    [' 80 ', 80],
    ['1', 1],
    ['65535', 65535],
    ['0', null],
    ['65536', null],
    ['-1', null],
    ['12ab', null],
    ['1e3', null],
    ['8.5', null],
    ['', null],
    ['123456', null],
    ['80/../x', null],
    ['0x50', null],
  ];
  for (const [value, port] of cases) assert.equal(ParsePort(value), port, JSON.stringify(value));
});

test('what is stored wrongly reads as the default, and a wrong value is not saved', async () => {
  const { LoadSettings, SaveSettings, api } = LoadScript({ port: 'localhost:80', target: 'de' });
  assert.deepEqual({ ...(await LoadSettings(api)) }, { port: 4357, target: 'bg' });
  assert.equal(await SaveSettings(api, { port: '5000', target: 'en' }), true);
  assert.deepEqual({ ...(await LoadSettings(api)) }, { port: 5000, target: 'en' });
  assert.equal(await SaveSettings(api, { port: '70000', target: 'bg' }), false);
  assert.deepEqual({ ...(await LoadSettings(api)) }, { port: 5000, target: 'bg' });
});
