// Serves the browser build's folder over plain HTTP for local play and the browser tests.
//   node web/tools/serve.mjs [--dir build-web] [--host 127.0.0.1] [--port 8080]
// Only the files of that folder are served (no listing, nothing above it); text and wasm go out
// gzip-compressed when the browser accepts it, as any static web server would send them.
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
};

export function startServer({ dir, host = '127.0.0.1', port = 8080 }) {
  const root = resolve(dir);
  const compressed = new Map();  // path -> { mtimeMs, body }

  async function body(path, gzip) {
    const info = await stat(path);
    if (!info.isFile()) return null;
    if (!gzip) return { data: await readFile(path), gzip: false };
    const cached = compressed.get(path);
    if (cached && cached.mtimeMs === info.mtimeMs) return { data: cached.body, gzip: true };
    const data = gzipSync(await readFile(path), { level: 6 });
    compressed.set(path, { mtimeMs: info.mtimeMs, body: data });
    return { data, gzip: true };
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
      const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const found = await body(path, gzip);
      if (!found) throw Object.assign(new Error('not a file'), { code: 'ENOENT' });
      const headers = {
        'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
        'Content-Length': found.data.length,
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
      };
      if (found.gzip) headers['Content-Encoding'] = 'gzip';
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
  const server = await startServer({ dir: option(args, '--dir', 'build-web'), host, port });
  for (const address of addressesToOpen(host)) {
    const shown = address.includes(':') ? `[${address}]` : address;
    console.log(`Propwash in the browser: http://${shown}:${server.address().port}/`);
  }
}
