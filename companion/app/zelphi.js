'use strict';
// Zelphi: the companion survey engine of the test run. Duvodi starts it
// with --port N and a token in NUVRA_ENGINE_TOKEN; it connects back to the
// bridge on 127.0.0.1:N, proves itself with the token, takes `init`, serves
// the survey's pages on its web port and turns each page request into a
// `request` event that the bridge answers with `print` or `redirect`.
// Node's built-in modules only.

const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');

const PAGE_PATH = '/design/cgi-bin/NuvraExt.dll';
const MAX_BODY = 1 << 20;          // a posted form larger than this is refused
const MAX_HEADER_BYTES = 16384;
const MAX_HEADERS = 64;
const ANSWER_TIMEOUT_MS = 30000;   // a request the bridge never answers
const MAX_FRAME = 64 << 20;        // one message from the bridge

// Messages on the bridge connection: UTF-8 JSON, each ended by a zero byte.
class FrameReader {
  constructor(onMessage, onError) {
    this.parts = [];
    this.size = 0;
    this.onMessage = onMessage;
    this.onError = onError || (() => {});
  }
  push(chunk) {
    let start = 0;
    for (;;) {
      const zero = chunk.indexOf(0, start);
      if (zero < 0) {
        if (start < chunk.length) this.add(chunk.subarray(start));
        return;
      }
      this.add(chunk.subarray(start, zero));
      const frame = Buffer.concat(this.parts);
      const overflow = this.size > MAX_FRAME;
      this.parts = [];
      this.size = 0;
      start = zero + 1;
      if (overflow) { this.onError(new Error('message too large')); continue; }
      if (frame.length === 0) continue;
      let message;
      try {
        message = JSON.parse(frame.toString('utf8'));
      } catch (e) {
        this.onError(e);
        continue;
      }
      this.onMessage(message);
    }
  }
  add(part) {
    this.size += part.length;
    if (this.size <= MAX_FRAME) this.parts.push(part);
  }
}

function frame(object) {
  return Buffer.concat([Buffer.from(JSON.stringify(object), 'utf8'), Buffer.from([0])]);
}

// The file below one of `roots` that `relative` names, or null: a name that
// leaves its root (dot segments, encoded or not, absolute names, links that
// lead out) names nothing.
function resolveBelow(roots, relative) {
  let decoded;
  try {
    decoded = decodeURIComponent(relative);
  } catch (e) {
    return null;
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return null;
  if (decoded.startsWith('/') || path.isAbsolute(decoded)) return null;
  const segments = decoded.split('/');
  if (segments.some((s) => s === '..' || s === '.')) return null;
  for (const root of roots) {
    if (!root) continue;
    let realRoot;
    try {
      realRoot = fs.realpathSync(root);
    } catch (e) {
      continue;
    }
    const candidate = path.join(realRoot, ...segments);
    let real;
    try {
      real = fs.realpathSync(candidate);
    } catch (e) {
      continue;
    }
    if (real !== realRoot && !real.startsWith(realRoot + path.sep)) continue;
    try {
      if (!fs.statSync(real).isFile()) continue;
    } catch (e) {
      continue;
    }
    return real;
  }
  return null;
}

const TYPES = {
  '.htm': 'text/html; charset=utf-8', '.html': 'text/html; charset=utf-8', '.js': 'application/javascript',
  '.css': 'text/css', '.png': 'image/png', '.gif': 'image/gif', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg',
  '.svg': 'image/svg+xml', '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
  '.mp3': 'audio/mpeg', '.wav': 'audio/wav', '.mp4': 'video/mp4', '.webm': 'video/webm',
};

function notFound(res) {
  res.writeHead(404, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end('<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1></body></html>');
}

class Engine {
  constructor(options) {
    this.bridgePort = options.bridgePort;
    this.token = options.token || '';
    this.host = options.host || '127.0.0.1';
    this.answerTimeout = options.answerTimeout || ANSWER_TIMEOUT_MS;
    this.nextId = 1;
    this.pending = new Map();
    this.init = null;
    this.server = null;
  }

  start() {
    this.socket = net.connect({ host: '127.0.0.1', port: this.bridgePort }, () => {
      this.socket.write(frame({ event: 'hello', token: this.token }));
    });
    const reader = new FrameReader((m) => this.onMessage(m));
    this.socket.on('data', (chunk) => reader.push(chunk));
    this.socket.on('error', () => this.stop());
    this.socket.on('close', () => this.stop());
  }

  stop() {
    if (this.stopped) return;
    this.stopped = true;
    for (const { res, timer } of this.pending.values()) {
      clearTimeout(timer);
      if (!res.headersSent) { res.writeHead(503); res.end(); }
    }
    this.pending.clear();
    if (this.server) this.server.close();
    if (this.socket) this.socket.destroy();
    if (this.onStop) this.onStop();
  }

  send(object) {
    if (this.socket && !this.socket.destroyed) this.socket.write(frame(object));
  }

  onMessage(m) {
    if (!m || typeof m !== 'object') return;
    if (m.command === 'init' && !this.init) {
      this.init = m;
      this.listen(m.webport);
    } else if (m.command === 'print' || m.command === 'redirect') {
      const entry = this.pending.get(m.id);
      if (!entry) return;
      this.pending.delete(m.id);
      clearTimeout(entry.timer);
      const { res } = entry;
      if (m.command === 'print') {
        const body = Buffer.from(String(m.message === undefined ? '' : m.message), 'utf8');
        res.writeHead(Number.isInteger(m.statusCode) ? m.statusCode : 200, {
          'Content-Type': String(m.contentType || 'text/html; charset=utf-8'),
          'Content-Length': body.length,
          'Cache-Control': 'no-store',
        });
        res.end(body);
      } else {
        res.writeHead(302, { Location: String(m.url || ''), 'Content-Length': 0 });
        res.end();
      }
    }
  }

  listen(port) {
    this.server = http.createServer({ maxHeaderSize: MAX_HEADER_BYTES }, (req, res) => this.onHttp(req, res));
    this.server.maxHeadersCount = MAX_HEADERS;
    this.server.headersTimeout = 10000;
    this.server.requestTimeout = 60000;
    this.server.on('error', () => this.stop());
    this.server.listen(port, this.host, () => this.send({ event: 'ready' }));
  }

  onHttp(req, res) {
    const url = req.url || '/';
    const q = url.indexOf('?');
    const pathname = q < 0 ? url : url.substring(0, q);
    if (pathname === PAGE_PATH) return this.onPage(req, res, url);
    const resources = '/design/Resources/';
    const scripts = '/design/Scripts/';
    if (req.method !== 'GET' && req.method !== 'HEAD') return notFound(res);
    let file = null;
    if (pathname.startsWith(resources)) {
      file = resolveBelow(this.init.resourcesPaths || [], pathname.substring(resources.length));
    } else if (pathname.startsWith(scripts)) {
      const relative = pathname.substring(scripts.length);
      file = resolveBelow(this.init.scriptsPaths || [], relative);
      if (!file && relative === 'detection.js') file = path.join(__dirname, 'detection.js');
    }
    if (!file) return notFound(res);
    const type = TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  }

  onPage(req, res, url) {
    const chunks = [];
    let size = 0;
    let refused = false;
    req.on('data', (c) => {
      if (refused) return;
      size += c.length;
      if (size > MAX_BODY) {
        refused = true;
        res.writeHead(413, { Connection: 'close' });
        res.end();
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on('end', () => {
      if (refused) return;
      const id = this.nextId++;
      const timer = setTimeout(() => {
        if (!this.pending.delete(id)) return;
        res.writeHead(504, { 'Content-Type': 'text/html; charset=utf-8' });
        res.end('<html><head><title>504 Gateway Timeout</title></head><body><h1>504 Gateway Timeout</h1></body></html>');
      }, this.answerTimeout);
      this.pending.set(id, { res, timer });
      // A browser that gives up leaves no answer waiting.
      res.on('close', () => {
        const entry = this.pending.get(id);
        if (entry && !res.writableEnded) {
          clearTimeout(entry.timer);
          this.pending.delete(id);
        }
      });
      this.send({ event: 'request', id, method: req.method, url, params: Buffer.concat(chunks).toString('utf8') });
    });
  }
}

function main(argv) {
  const i = argv.indexOf('--port');
  const port = i >= 0 ? Number.parseInt(argv[i + 1], 10) : NaN;
  if (!Number.isInteger(port) || port < 1 || port > 65535) {
    process.stderr.write('zelphi: --port N is required\n');
    process.exit(2);
  }
  // The web port answers on the loopback address only; the bridge passes --host 0.0.0.0 when
  // the designer opens the run to the phones and tablets of the network (command 33122).
  const h = argv.indexOf('--host');
  const host = h >= 0 && argv[h + 1] ? argv[h + 1] : '127.0.0.1';
  const engine = new Engine({ bridgePort: port, host, token: process.env.NUVRA_ENGINE_TOKEN || '' });
  engine.onStop = () => process.exit(0);
  engine.start();
}

module.exports = { FrameReader, frame, resolveBelow, Engine, PAGE_PATH, MAX_BODY };

if (require.main === module) main(process.argv.slice(2));
