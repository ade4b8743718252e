// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the add-on for both browsers from extension/: an unpacked directory for each
// (OUT/chromium, OUT/firefox) and, unless --no-zip is given, a zip of each beside them.
//   node tools/build.mjs [--out DIR] [--no-zip]
// The two differ only in their manifests: Chromium runs the background as a service worker,
// Firefox as background scripts, with the add-on's identity in browser_specific_settings.

import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { DrawIcon } from './icon.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const kIconSizes = [16, 32, 48, 128];
const kFirefoxId = 'page-translation@lexmira.bg';
// The first Firefox with the Manifest V3 action and scripting calls the add-on makes.
const kFirefoxMinimum = '115.0';

function ParseArguments(argv) {
  const options = { out: join(root, 'dist'), zip: true };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--out' && i + 1 < argv.length) options.out = resolve(argv[++i]);
    else if (argv[i] === '--no-zip') options.zip = false;
    else throw new Error(`unknown argument "${argv[i]}"`);
  }
  return options;
}

function Manifest(browser) {
  const manifest = JSON.parse(readFileSync(join(root, 'extension', 'manifest.json'), 'utf8'));
  const icons = Object.fromEntries(kIconSizes.map((size) => [String(size), `icons/${size}.png`]));
  manifest.icons = icons;
  manifest.action.default_icon = icons;
  if (browser === 'chromium') {
    manifest.background = { service_worker: 'background.js' };
  } else {
    manifest.background = { scripts: ['settings.js', 'background.js'] };
    manifest.browser_specific_settings = {
      gecko: {
        id: kFirefoxId,
        strict_min_version: kFirefoxMinimum,
        // Page text goes only to the translator on this computer.
        data_collection_permissions: { required: ['none'] },
      },
    };
  }
  return manifest;
}

function BuildOne(browser, out) {
  const dir = join(out, browser);
  rmSync(dir, { recursive: true, force: true });
  cpSync(join(root, 'extension'), dir, { recursive: true });
  mkdirSync(join(dir, 'icons'), { recursive: true });
  for (const size of kIconSizes) writeFileSync(join(dir, 'icons', `${size}.png`), DrawIcon(size));
  writeFileSync(join(dir, 'manifest.json'), `${JSON.stringify(Manifest(browser), null, 2)}\n`);
  return dir;
}

function Zip(dir, out, name) {
  const webExt = join(root, 'node_modules', 'web-ext', 'bin', 'web-ext.js');
  execFileSync(
    process.execPath,
    [
      webExt,
      'build',
      '--source-dir',
      dir,
      '--artifacts-dir',
      out,
      '--filename',
      name,
      '--overwrite-dest',
      '--no-input',
    ],
    {
      stdio: ['ignore', 'ignore', 'inherit'],
      env: { ...process.env, WEB_EXT_NO_UPDATE_CHECK: '1' },
    },
  );
}

const options = ParseArguments(process.argv.slice(2));
mkdirSync(options.out, { recursive: true });
for (const browser of ['chromium', 'firefox']) {
  const dir = BuildOne(browser, options.out);
  if (options.zip) Zip(dir, options.out, `lexmira-${browser}.zip`);
  console.log(
    `built ${dir}${options.zip ? ` and ${join(options.out, `lexmira-${browser}.zip`)}` : ''}`,
  );
}
