// A TCP proxy in front of propwash-server that makes the network slow or dead, as a phone's can be:
// every chunk is passed on `delayMs` after it arrived, in either direction (a request and its answer
// take twice that); while `silent`, connections are accepted and nothing more is passed on or
// answered on any connection, new or open. Forwarding again drops the connections that were silenced
// (what they carried is lost), as a network coming back would.
// Shared by the browser test and the browser benchmark.
import { createConnection, createServer } from 'node:net';

export async function startDelayProxy({ targetHost = '127.0.0.1', targetPort, delayMs = 300 }) {
  const sockets = new Set();
  const state = { delayMs, silent: false };

  const pass = (from, to) => {
    from.on('data', (chunk) => {
      if (state.silent) return;
      setTimeout(() => { if (!to.destroyed) to.write(chunk); }, state.delayMs);
    });
    from.on('end', () => { if (!state.silent) setTimeout(() => to.end(), state.delayMs); });
  };

  const server = createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    client.on('error', () => {});
    if (state.silent) return;  // accepted, and never answered
    const upstream = createConnection({ host: targetHost, port: targetPort });
    sockets.add(upstream);
    // A side that closed closes the other once what it sent before has been passed on.
    const later = (action) => () => setTimeout(action, state.delayMs + 1);
    upstream.on('close', later(() => { sockets.delete(upstream); client.destroy(); }));
    upstream.on('error', () => {});
    client.on('close', later(() => upstream.destroy()));
    pass(client, upstream);
    pass(upstream, client);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

  const dropConnections = () => { for (const socket of sockets) socket.destroy(); };
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    setDelay(ms) { state.delayMs = ms; },
    setSilent(silent) {
      if (state.silent === silent) return;
      state.silent = silent;
      if (!silent) dropConnections();
    },
    close() {
      dropConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// As a command for the native window benchmark (bench/network-figures):
//   node tests/web/DelayProxy.mjs TARGET_PORT DELAY_MS   prints the proxy's address, then serves;
//   SIGUSR1 makes it silent, SIGUSR2 forwards again.
if (process.argv[1] && import.meta.url === (await import('node:url')).pathToFileURL(process.argv[1]).href) {
  const proxy = await startDelayProxy({ targetPort: Number(process.argv[2]), delayMs: Number(process.argv[3] ?? 300) });
  process.on('SIGUSR1', () => proxy.setSilent(true));
  process.on('SIGUSR2', () => proxy.setSilent(false));
  process.on('SIGTERM', () => proxy.close().then(() => process.exit(0)));
  console.log(proxy.url);
}
