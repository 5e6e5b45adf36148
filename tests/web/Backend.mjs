// propwash-server on loopback for the browser test and benchmark: a fresh database, allowing the
// page's origin (--cors-origin).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

export async function startBackend(binary, origin) {
  const directory = mkdtempSync(join(tmpdir(), 'propwash-web-server-'));
  const port = await freePort();
  const server = spawn(binary, ['serve', '--listen', `127.0.0.1:${port}`, '--db', join(directory, 'backend.db'),
    '--cors-origin', origin], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  const url = `http://127.0.0.1:${port}`;
  for (const started = Date.now(); ; ) {
    try {
      if ((await fetch(`${url}/health`)).ok) break;
    } catch { /* not listening yet */ }
    if (server.exitCode !== null || Date.now() - started > 15000) throw new Error(`propwash-server did not start: ${log}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    url,
    port,
    stop: () => {
      server.kill('SIGTERM');
      rmSync(directory, { recursive: true, force: true });
    },
  };
}
