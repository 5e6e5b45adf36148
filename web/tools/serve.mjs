// Serves the browser build's page folder over plain HTTP for local play and the browser tests.
//   node web/tools/serve.mjs [--dir build-web/page] [--host 127.0.0.1] [--port 8080]
// Only the files of that folder are served (no listing, nothing above it). As the README's nginx
// site does:
//  - a file with a NAME.br or NAME.gz beside it (web/tools/publish.mjs makes them) goes out as that,
//    when the browser accepts it; other text and wasm are gzip-compressed here;
//  - content-hashed names (index.<hash>.wasm) are cached for a year and never asked for again;
//    everything else (index.html, sw.js) must be revalidated: an ETag, and 304 while unchanged.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { resolve, join, extname, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { networkInterfaces } from 'node:os';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest']);
export const HASHED_NAME = /\.[0-9a-f]{12}\.[a-z]+$/;
export const IMMUTABLE = 'public, max-age=31536000, immutable';
export const REVALIDATE = 'no-cache';

export function startServer({ dir, host = '127.0.0.1', port = 8080 }) {
  const root = resolve(dir);
  const compressed = new Map();  // path -> { mtimeMs, body }

  async function fileOrNull(path) {
    try {
      const info = await stat(path);
      return info.isFile() ? info : null;
    } catch {
      return null;
    }
  }

  // The body to send: the precompressed sibling the browser accepts, else the file (gzipped here
  // when it is text or wasm and the browser takes gzip).
  async function body(path, accepts) {
    const info = await fileOrNull(path);
    if (!info) return null;
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!accepts.has(encoding)) continue;
      const sibling = await fileOrNull(path + suffix);
      if (sibling) return { data: await readFile(path + suffix), encoding, info };
    }
    if (!accepts.has('gzip') || !COMPRESSIBLE.has(extname(path))) return { data: await readFile(path), encoding: null, info };
    const cached = compressed.get(path);
    if (cached && cached.mtimeMs === info.mtimeMs) return { data: cached.body, encoding: 'gzip', info };
    const data = gzipSync(await readFile(path), { level: 6 });
    compressed.set(path, { mtimeMs: info.mtimeMs, body: data });
    return { data, encoding: 'gzip', info };
  }

  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://page');
      let path = resolve(join(root, decodeURIComponent(url.pathname)));
      if (path !== root && !path.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      if (path === root) path = join(root, 'index.html');
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      const accepts = new Set((request.headers['accept-encoding'] || '').split(',').map((e) => e.trim().split(';')[0]));
      const found = await body(path, accepts);
      if (!found) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const hashed = HASHED_NAME.test(path);
      const etag = `"${found.info.size.toString(16)}-${Math.floor(found.info.mtimeMs).toString(16)}${found.encoding ? `-${found.encoding}` : ''}"`;
      const headers = {
        'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
        'Cache-Control': hashed ? IMMUTABLE : REVALIDATE,
        'ETag': etag,
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (!hashed && request.headers['if-none-match'] === etag) {
        response.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = found.data.length;
      if (found.encoding) headers['Content-Encoding'] = found.encoding;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : found.data);
    } catch (error) {
      response.writeHead(error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 404 : 500).end();
    }
  });
  return new Promise((resolveStarted, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolveStarted(server));
  });
}

// A server on every interface (0.0.0.0 or ::) is reached at this machine's own addresses: a phone on
// the same network opens one of those.
function addressesToOpen(host) {
  if (host !== '0.0.0.0' && host !== '::') return [host];
  const found = Object.values(networkInterfaces()).flat()
    .filter((a) => !a.internal && (a.family === 'IPv4' || (host === '::' && a.family === 'IPv6' && !a.address.startsWith('fe80'))))
    .map((a) => a.address);
  return found.length ? found : ['127.0.0.1'];
}

function option(args, name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const host = option(args, '--host', '127.0.0.1');
  const port = Number(option(args, '--port', '8080'));
  const server = await startServer({ dir: option(args, '--dir', 'build-web/page'), host, port });
  for (const address of addressesToOpen(host)) {
    const shown = address.includes(':') ? `[${address}]` : address;
    console.log(`Propwash in the browser: http://${shown}:${server.address().port}/`);
  }
}
