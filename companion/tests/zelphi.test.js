'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { FrameReader, frame, resolveBelow, Engine, PAGE_PATH } = require('../app/zelphi.js');

test('frames split anywhere, even inside a character, come out whole', () => {
  const got = [];
  const r = new FrameReader((m) => got.push(m));
  const bytes = Buffer.concat([frame({ a: 'é€😀' }), frame({ b: 2 })]);
  for (let i = 0; i < bytes.length; ++i) r.push(bytes.subarray(i, i + 1));
  assert.deepStrictEqual(got, [{ a: 'é€😀' }, { b: 2 }]);
  r.push(Buffer.concat([frame({ c: 3 }), frame({ d: 4 })]));
  assert.strictEqual(got.length, 4);
});

test('a broken frame is dropped and the next one read', () => {
  const got = [];
  const errors = [];
  const r = new FrameReader((m) => got.push(m), (e) => errors.push(e));
  r.push(Buffer.concat([Buffer.from('{nope'), Buffer.from([0]), frame({ ok: 1 })]));
  assert.deepStrictEqual(got, [{ ok: 1 }]);
  assert.strictEqual(errors.length, 1);
});

function tempTree() {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'zelphi-'));
  const root = path.join(base, 'root');
  fs.mkdirSync(path.join(root, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(root, 'sub', 'a.txt'), 'inside');
  fs.writeFileSync(path.join(base, 'secret.txt'), 'outside');
  fs.symlinkSync(path.join(base, 'secret.txt'), path.join(root, 'link.txt'));
  fs.symlinkSync(path.join(root, 'sub', 'a.txt'), path.join(root, 'inner.txt'));
  return { base, root };
}

test('only files below the roots are named', () => {
  const { base, root } = tempTree();
  const cases = [
    ['sub/a.txt', true], ['inner.txt', true], ['sub/%61.txt', true],
    ['../secret.txt', false], ['%2e%2e/secret.txt', false], ['sub/%2E%2E/%2e%2e/secret.txt', false],
    ['link.txt', false], [encodeURIComponent(path.join(base, 'secret.txt')), false], ['/etc/passwd', false],
    ['sub/..%2f..%2fsecret.txt', false], ['sub%5c..%5c..%5csecret.txt', false], ['%zz', false],
    ['sub', false], ['a.txt%00', false], ['', false],
  ];
  for (const [name, inside] of cases) {
    const file = resolveBelow([root], name);
    assert.strictEqual(file !== null, inside, name);
  }
});

// A bridge in the test: accepts the engine, checks its token, sends init.
function fakeBridge(token, onReady) {
  return new Promise((resolve) => {
    const server = net.createServer((socket) => {
      const reader = new FrameReader((m) => {
        if (m.event === 'hello') {
          assert.strictEqual(m.token, token);
          socket.write(frame({ command: 'init', surveyName: 'T', webport: 0, resourcesPaths: [bridge.root],
                               scriptsPaths: [], baseUrl: 'x' }));
        } else if (m.event === 'ready') {
          onReady(socket);
        } else if (m.event === 'request') {
          bridge.requests.push(m);
          if (bridge.answer) bridge.answer(socket, m);
        }
      });
      socket.on('data', (c) => reader.push(c));
    });
    const bridge = { server, requests: [], answer: null, root: null };
    server.listen(0, '127.0.0.1', () => resolve(bridge));
  });
}

function get(port, pathName, method = 'GET', body = '') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathName, method }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts).toString('utf8') }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

test('pages go to the bridge and back; files only below the roots; unanswered requests time out', async () => {
  const { root } = tempTree();
  let readySocket;
  const ready = new Promise((r) => { readySocket = r; });
  const bridge = await fakeBridge('tok', (s) => readySocket(s));
  bridge.root = root;
  const engine = new Engine({ bridgePort: bridge.server.address().port, token: 'tok', answerTimeout: 300 });
  // The web port 0 of the fake init lets the system choose.
  engine.start();
  await ready;
  const port = engine.server.address().port;
  bridge.answer = (socket, m) => {
    if (m.url.includes('Action=Slow')) return;
    if (m.method === 'POST') socket.write(frame({ command: 'redirect', id: m.id, url: 'NuvraExt.dll?Action=DoInterview' }));
    else socket.write(frame({ command: 'print', id: m.id, contentType: 'text/html; charset=utf-8', message: 'é page', statusCode: 200 }));
  };
  const page = await get(port, PAGE_PATH + '?Action=StartSurvey');
  assert.strictEqual(page.status, 200);
  assert.strictEqual(page.body, 'é page');
  const posted = await get(port, PAGE_PATH, 'POST', 'Action=NextPage&P3=%C3%A9');
  assert.strictEqual(posted.status, 302);
  assert.strictEqual(posted.headers.location, 'NuvraExt.dll?Action=DoInterview');
  const last = bridge.requests[bridge.requests.length - 1];
  assert.strictEqual(last.params, 'Action=NextPage&P3=%C3%A9');
  assert.notStrictEqual(bridge.requests[0].id, last.id);
  assert.strictEqual((await get(port, '/design/Resources/sub/a.txt')).body, 'inside');
  assert.strictEqual((await get(port, '/design/Resources/%2e%2e/secret.txt')).status, 404);
  assert.strictEqual((await get(port, '/design/Resources/link.txt')).status, 404);
  assert.strictEqual((await get(port, '/etc/passwd')).status, 404);
  assert.match((await get(port, '/design/Scripts/detection.js')).body, /nuvraidentity|identity/);
  assert.strictEqual((await get(port, PAGE_PATH + '?Action=Slow')).status, 504);
  const big = await get(port, PAGE_PATH, 'POST', 'x'.repeat((1 << 20) + 10)).catch(() => ({ status: 413 }));
  assert.strictEqual(big.status, 413);
  engine.stop();
  bridge.server.close();
});
