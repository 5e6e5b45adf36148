// Makes the folder to serve from the browser build's link output (cmake/WebPage.cmake runs it):
//   node web/tools/publish.mjs --built BUILD_WEB_DIR --icons ICON_DIR --service-worker web/service-worker.js --out DIR
// - index.js, index.wasm, index.data and the icons under content-hashed names (index.<hash>.wasm),
//   which never change and may be cached for good; the manifest too, naming the hashed icons;
// - index.html naming them (and the sizes its progress bar counts), and sw.js, the service worker
//   that keeps the ones the page loads for offline play: both keep their names and are revalidated;
// - every file but the PNGs also brotli- and gzip-compressed beside it (NAME.br, NAME.gz) by
//   Debian's brotli and gzip, for a server to send as they are.
// The folder is made anew, so files of an earlier build never linger in it.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, extname, join } from 'node:path';

const ICONS = ['icon-48.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png', 'apple-touch-icon.png'];
const INSTALL_ICONS = ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

function option(args, name) {
  const at = args.indexOf(name);
  if (at < 0 || at + 1 >= args.length) throw new Error(`publish: ${name} is missing`);
  return args[at + 1];
}

function sha256(content) {
  return createHash('sha256').update(content).digest('hex');
}

function hashedName(name, content) {
  const hash = sha256(content).slice(0, 12);
  const ext = extname(name);
  return `${basename(name, ext)}.${hash}${ext}`;
}

function manifest(icons) {
  return JSON.stringify({
    name: 'Propwash',
    short_name: 'Propwash',
    lang: 'ru',
    id: './',
    start_url: './',
    scope: './',
    display: 'fullscreen',
    orientation: 'landscape',
    theme_color: '#000000',
    background_color: '#000000',
    icons: [
      { src: icons['icon-192.png'], sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: icons['icon-512.png'], sizes: '512x512', type: 'image/png', purpose: 'any' },
      { src: icons['icon-maskable-512.png'], sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  }, null, 2);
}

// The data file's loader in index.js carries a package id that the linker draws at random, so an
// unchanged build would publish index.js under a new name and a returning player would download it
// again. The id is only compared with itself: it becomes the data's digest, shaped as the id was.
export function steadyPackageId(script, data) {
  const id = /"package_uuid":"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"/g;
  const found = script.match(id)?.length ?? 0;
  if (found !== 1) throw new Error(`publish: index.js names ${found} data package ids, not one`);
  const digest = sha256(data);
  const steady = [digest.slice(0, 8), digest.slice(8, 12), digest.slice(12, 16), digest.slice(16, 20), digest.slice(20, 32)].join('-');
  return script.replace(id, `"package_uuid":"${steady}"`);
}

// The emitted script tag gives way to the list of files the page's loader fetches.
function indexHtml(linked, renamed, sizes) {
  const tag = /<script async type="text\/javascript" src="index\.js"><\/script>/;
  if (!tag.test(linked)) throw new Error('publish: index.html has no script tag for index.js');
  const files = Object.fromEntries(['index.js', 'index.wasm', 'index.data'].map((name) =>
    [name, { url: renamed[name], size: sizes[name] }]));
  let html = linked;
  for (const [name, hashed] of Object.entries(renamed)) html = html.replaceAll(`href="${name}"`, `href="${hashed}"`);
  return html.replace(tag, `<script>var propwashFiles = ${JSON.stringify(files)};</script>`);
}

// The version follows the page too, so a changed index.html alone still brings a new worker, which
// caches that index.html for offline starts.
function serviceWorker(template, versioned, html) {
  const version = createHash('sha256').update(versioned.join('\n')).update(html).digest('hex').slice(0, 12);
  return `// Made by web/tools/publish.mjs from web/service-worker.js.\n` +
    `const PROPWASH_VERSION = ${JSON.stringify(version)};\n` +
    `const PROPWASH_FILES = ${JSON.stringify(versioned)};\n\n${template}`;
}

function compress(path) {
  execFileSync('brotli', ['--quality=11', '--keep', '--force', path]);
  execFileSync('gzip', ['-9', '--keep', '--force', '--no-name', path]);
}

export function publish({ built, icons, serviceWorkerTemplate, out }) {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const renamed = {};
  const sizes = {};
  const place = (name, content) => {
    renamed[name] = hashedName(name, content);
    sizes[name] = content.length;
    writeFileSync(join(out, renamed[name]), content);
  };
  const data = readFileSync(join(built, 'index.data'));
  place('index.js', Buffer.from(steadyPackageId(readFileSync(join(built, 'index.js'), 'utf8'), data)));
  place('index.wasm', readFileSync(join(built, 'index.wasm')));
  place('index.data', data);
  for (const name of ICONS) place(name, readFileSync(join(icons, name)));
  place('manifest.webmanifest', Buffer.from(manifest(renamed)));
  const html = indexHtml(readFileSync(join(built, 'index.html'), 'utf8'), renamed, sizes);
  writeFileSync(join(out, 'index.html'), html);
  // Where browsers look without being told.
  copyFileSync(join(icons, 'apple-touch-icon.png'), join(out, 'apple-touch-icon.png'));
  const versioned = Object.values(renamed).sort();
  // The worker keeps what the page loads; the install icons stay with the browser's own copies.
  const offline = Object.entries(renamed).filter(([name]) => !INSTALL_ICONS.includes(name)).map(([, hashed]) => hashed).sort();
  writeFileSync(join(out, 'sw.js'), serviceWorker(readFileSync(serviceWorkerTemplate, 'utf8'), offline, html));
  for (const name of [...versioned, 'index.html', 'sw.js']) {
    if (!name.endsWith('.png')) compress(join(out, name));
  }
  return renamed;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const out = option(args, '--out');
  // Written beside the final folder, then moved in, so a failed run leaves no half-made folder.
  const partial = join(dirname(out), `.${basename(out)}.partial`);
  publish({ built: option(args, '--built'), icons: option(args, '--icons'),
    serviceWorkerTemplate: option(args, '--service-worker'), out: partial });
  rmSync(out, { recursive: true, force: true });
  renameSync(partial, out);
}
