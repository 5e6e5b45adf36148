// A TCP proxy in front of propwash-server that makes the network slow or dead, as a phone's can be:
// every chunk is passed on `delayMs` after it arrived, in either direction (a request and its answer
// take twice that); while `silent`, connections are accepted and nothing more is passed on or
// answered on any connection, new or open. Forwarding again drops the connections that were silenced
// (what they carried is lost), as a network coming back would.
// Shared by the browser test and the browser benchmark.
import { createConnection, createServer } from 'node:net';
import { performance } from 'node:perf_hooks';

// What one side of a connection did (data, its end, its close), done to the other side `delayMs`
// later and in the order it happened. One timer per direction: timers of different lengths give no
// order once the event loop runs late (node runs every due timer of one length before the next
// length's), and a close passed on before the data it followed would lose that data.
function delayedLine(state) {
  const pending = [];
  let timer = null;
  const run = () => {
    timer = null;
    while (pending.length > 0 && pending[0].due <= performance.now()) pending.shift().action();
    if (pending.length > 0) timer = setTimeout(run, Math.max(1, pending[0].due - performance.now()));
  };
  return (action) => {
    pending.push({ due: performance.now() + state.delayMs, action });
    if (timer === null) timer = setTimeout(run, state.delayMs);
  };
}

// Closes a socket once what was written to it has gone out.
function closeAfterWrites(socket) {
  if (socket.destroyed) return;
  if (socket.writableLength === 0) socket.destroy();
  else if (socket.writableEnded) socket.once('finish', () => socket.destroy());
  else socket.end(() => socket.destroy());
}

export async function startDelayProxy({ targetHost = '127.0.0.1', targetPort, delayMs = 300 }) {
  const sockets = new Set();
  const state = { delayMs, silent: false };
  // The method and path of every request the clients sent (read from the start of a chunk).
  const requests = [];
  const noteRequest = (chunk) => {
    const line = /^([A-Z]+) (\S+) HTTP\//.exec(chunk.toString('latin1', 0, Math.min(chunk.length, 2048)));
    if (line) requests.push({ method: line[1], path: line[2] });
  };

  const pass = (from, to, line) => {
    from.on('data', (chunk) => {
      if (state.silent) return;
      line(() => { if (!to.destroyed) to.write(chunk); });
    });
    from.on('end', () => { if (!state.silent) line(() => { if (!to.destroyed) to.end(); }); });
  };

  const server = createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    client.on('error', () => {});
    if (state.silent) return;  // accepted, and never answered
    const upstream = createConnection({ host: targetHost, port: targetPort });
    sockets.add(upstream);
    const toUpstream = delayedLine(state);
    const toClient = delayedLine(state);
    // A side that closed closes the other once what it sent before has been passed on.
    upstream.on('close', () => toClient(() => { sockets.delete(upstream); closeAfterWrites(client); }));
    upstream.on('error', () => {});
    client.on('close', () => toUpstream(() => closeAfterWrites(upstream)));
    client.on('data', noteRequest);
    pass(client, upstream, toUpstream);
    pass(upstream, client, toClient);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

  const dropConnections = () => { for (const socket of sockets) socket.destroy(); };
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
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
