// The page's worker: it holds the WebAssembly module and drives the run flow step by step, as
// the window does (see PageModule.cpp). The page shows what a step shows and answers. The source
// is read from the user's file ahead of the engine while the worker waits; what the work writes
// goes to the page, at most kWritesInFlight chunks at a time. Both sides reuse their buffers,
// so that memory stays flat however large the file: garbage buffers would pile up until the
// JavaScript engine collects them.
'use strict';

const kWritesInFlight = 4;
// What a work writes goes to the page in blocks this large: the user's file takes fewer, larger
// writes faster (a quarter faster than 1 MiB ones in Chromium).
const kWriteBlock = 4 << 20;
// The source is read in blocks of kReadBlock, up to kReadAhead of them in front of the engine.
const kReadBlock = 2 << 20;
const kReadAhead = 4;
const kEIO = 29;  // the file system's "input/output error"
// A work that only reads (damaged content, say) lets the worker take its messages this often.
const kTakeMessagesEvery = 50;  // ms

let angoka = null;   // the module, once it is ready
let runs = 0;        // each run works in a folder of its own: /run1, /run2 ...
const files = [];    // the files chosen in the source boxes, by the box's index
const waiting = new Map();
let nextRequest = 1;
let writes = [];         // the page's answers to the writes it has not taken yet
let filling = null;      // {buffer, used}: the block of bytes being gathered for the page
let reading = null;      // the run's source, read ahead
const writeBuffers = [];  // buffers the page has given back

// Asks the page something and waits for its answer.
function ask(type, fields, transfer) {
  const id = nextRequest++;
  self.postMessage(Object.assign({type, id}, fields), transfer || []);
  return new Promise((resolve) => waiting.set(id, resolve));
}

function tell(type, fields) {
  self.postMessage(Object.assign({type}, fields));
}

function answer(id, value) {
  self.postMessage({type: 'reply', id, value});
}

// Hands the gathered block to the page.
function sendBlock() {
  if (!filling) return;
  const {buffer, used} = filling;
  filling = null;
  writes.push(ask('write', {bytes: new Uint8Array(buffer, 0, used)}, [buffer]));
}

// Bytes a work writes, copied out of the module's memory into blocks of the pool: the page takes
// each block as it fills, and the work waits while too many are on their way.
async function pageWrite(address, size) {
  for (let done = 0; done < size;) {
    if (!filling) filling = {buffer: writeBuffers.pop() || new ArrayBuffer(kWriteBlock), used: 0};
    const count = Math.min(size - done, kWriteBlock - filling.used);
    new Uint8Array(filling.buffer, filling.used, count)
        .set(angoka.HEAPU8.subarray(address + done, address + done + count));
    filling.used += count;
    done += count;
    if (filling.used === kWriteBlock) sendBlock();
  }
  let taken = true;
  while (writes.length >= kWritesInFlight) taken = (await writes.shift()) && taken;
  return taken ? size : -1;
}

// Progress after every chunk, which says where the engine reads next: the work waits there until
// that block has been read ahead, since reading it at once when the engine asks is several times
// slower (a stream of the file fills blocks only while the worker waits). And now and then a turn
// of the worker's event loop, so that a 中止 reaches the work however long it goes without writing
// (a write waits for the page anyway).
const turns = new MessageChannel();
let nextTurn = null;
let lastTurn = 0;
turns.port1.onmessage = () => nextTurn();

async function pageProgress(done, total) {
  tell('progress', {done, total});
  if (reading) await reading.ready(done);
  if (performance.now() - lastTurn < kTakeMessagesEvery) return;
  await new Promise((resolve) => {
    nextTurn = resolve;
    turns.port2.postMessage(null);
  });
  lastTurn = performance.now();
}

AngokaModule({
  wasmBinary: Uint8Array.from(atob(kModuleBinary), (c) => c.charCodeAt(0)),
  pageWrite,
  pageProgress,
  print: () => {},
  printErr: () => {},
}).then((module) => {
  angoka = module;
  tell('ready', {setup: angoka.ccall('angoka_setup', 'string')});
}, (error) => tell('failed', {text: String(error)}));

// Reads a file for the engine, which reads at once and mostly in order: a stream of the file
// fills blocks ahead of it while the worker waits for the page, and what has not arrived yet is
// read there and then.
class ReadAhead {
  constructor(file) {
    this.file = file;
    this.reader = new FileReaderSync();
    this.blocks = new Map();  // start -> the block's bytes
    this.free = [];           // blocks read past, to be filled again
    this.made = 0;
    this.next = -1;           // the start of the block the stream fills next
    this.stream = null;
    this.generation = 0;      // a new stream when the reads jump
    this.wanted = 0;          // where the engine read last
    this.filling = false;
    this.streams = true;      // false where a file's stream cannot fill a buffer of its own
    this.waiter = null;       // {start, resolve}: the work waits for the block at start
  }

  // Resolves once the block that holds `position` is read ahead, or cannot be by the stream.
  ready(position) {
    const start = position - (position % kReadBlock);
    if (!this.streams || position >= this.file.size || this.blocks.has(start)) return Promise.resolve();
    this.wanted = position;
    const waited = new Promise((resolve) => { this.waiter = {start, resolve}; });
    this.fill();
    return waited;
  }

  // Lets the work go on: its block is there, or no more reading will bring it.
  release(gaveUp) {
    if (this.waiter && (gaveUp || this.blocks.has(this.waiter.start))) {
      this.waiter.resolve();
      this.waiter = null;
    }
  }

  read(buffer, offset, length, position) {
    const size = this.file.size;
    if (position >= size) return 0;
    length = Math.min(length, size - position);
    for (let done = 0; done < length;) {
      const at = position + done;
      const start = at - (at % kReadBlock);
      const block = this.blocks.get(start);
      let count;
      if (block && at - start < block.length) {
        count = Math.min(length - done, block.length - (at - start));
        buffer.set(block.subarray(at - start, at - start + count), offset + done);
      } else {
        count = Math.min(length - done, start + kReadBlock - at);
        buffer.set(new Uint8Array(this.reader.readAsArrayBuffer(this.file.slice(at, at + count))), offset + done);
      }
      done += count;
    }
    for (const [start, block] of this.blocks) {
      if (start + kReadBlock <= position) {
        this.blocks.delete(start);
        this.free.push(new Uint8Array(block.buffer));
      }
    }
    this.wanted = position + length;
    this.fill();
    return length;
  }

  async fill() {
    if (!this.streams || this.filling) return;
    this.filling = true;
    try {
      const first = this.wanted - (this.wanted % kReadBlock);
      if (this.next < first || this.next > first + kReadAhead * kReadBlock) this.restart(first);
      const generation = this.generation;
      while (generation === this.generation && this.next < this.file.size &&
             this.next < first + kReadAhead * kReadBlock) {
        let buffer = this.free.pop();
        if (!buffer && this.made < kReadAhead + 2) {
          buffer = new Uint8Array(kReadBlock);
          this.made++;
        }
        if (!buffer) break;  // every block is still to be read by the engine
        const want = Math.min(kReadBlock, this.file.size - this.next);
        let filled = 0;
        while (filled < want) {
          const {done, value} = await this.stream.read(new Uint8Array(buffer.buffer, filled, want - filled));
          buffer = new Uint8Array(value ? value.buffer : buffer.buffer);
          if (done) break;
          filled += value.byteLength;
        }
        if (generation !== this.generation || filled < want) {
          this.free.push(buffer);
          break;
        }
        this.blocks.set(this.next, buffer.subarray(0, filled));
        this.next += kReadBlock;
        this.release(false);
      }
    } catch (error) {
      this.streams = !(error instanceof TypeError);  // no stream of bytes here: read at once only
      this.next = -1;
    } finally {
      this.filling = false;
      this.release(true);
    }
  }

  restart(start) {
    if (this.stream) this.stream.cancel().catch(() => {});
    this.generation++;
    this.next = start;
    this.stream = this.file.slice(start).stream().getReader({mode: 'byob'});
  }

  close() {
    this.release(true);
    this.generation++;
    if (this.stream) this.stream.cancel().catch(() => {});
  }
}

// The chosen file, readable under its own name in a new, empty folder that the run's outputs are
// written into.
function newRunFolder(file) {
  const FS = angoka.FS;
  const folder = '/run' + ++runs;
  FS.mkdir(folder);
  FS.chdir(folder);
  let source = null;
  if (file) {
    const WORKERFS = FS.filesystems.WORKERFS;
    const node = WORKERFS.createNode(FS.lookupPath(folder).node, file.name, WORKERFS.FILE_MODE, 0, file,
                                     new Date(file.lastModified));
    source = new ReadAhead(file);
    reading = source;
    node.stream_ops = Object.assign({}, WORKERFS.stream_ops, {
      read: (stream, buffer, offset, length, position) => {
        try {
          return source.read(buffer, offset, length, position);
        } catch (error) {
          throw new FS.ErrnoError(kEIO);  // the file went away or changed since it was chosen
        }
      },
    });
  }
  return {folder, source};
}

function removeRunFolder({folder, source}) {
  const FS = angoka.FS;
  if (source) source.close();
  reading = null;
  FS.chdir('/');
  for (const name of FS.readdir(folder)) {
    if (name !== '.' && name !== '..') FS.unlink(folder + '/' + name);
  }
  FS.rmdir(folder);
}

// A Work step: the output made ready first (the page asks where to save it), then the work,
// then the output kept or discarded as the work ended.
async function work(step) {
  if (step.output !== undefined && !(await ask('output', {name: step.output}))) {
    angoka._angoka_not_started();
    return;
  }
  writes = [];
  const succeeded = await angoka.ccall('angoka_work', 'number', [], [], {async: true});
  if (succeeded) sendBlock();  // the last bytes; a failed work's are not wanted
  filling = null;
  let taken = true;
  for (const write of writes) taken = (await write) && taken;
  writes = [];
  // Bytes still on their way when the engine finished may not reach the file: then the work did
  // not succeed after all, and its file goes.
  const keeping = succeeded && taken;
  let keepFailed = false;
  if (step.output !== undefined) {
    const kept = await ask(keeping ? 'keep' : 'discard', {});
    keepFailed = succeeded && !(keeping && kept);
  }
  angoka._angoka_finished(keepFailed ? 1 : 0);
}

async function run(request) {
  const file = files[request.box];
  const folder = newRunFolder(file && file.name === request.source ? file : null);
  try {
    angoka.ccall('angoka_start', 'number', ['string', 'string', 'string', 'string', 'number', 'number'],
                 [request.kind, request.source, request.destination, request.password, request.inKey,
                  request.rounds]);
    for (;;) {
      const step = JSON.parse(angoka.ccall('angoka_next', 'string'));
      switch (step.kind) {
        case 'Message':
          await ask('message', {text: step.text, title: step.title});
          break;
        case 'Question':
          angoka._angoka_answer((await ask('question', {text: step.text, buttons: step.buttons})) ? 1 : 0);
          break;
        case 'Input': {
          const text = await ask('input', {text: step.text, title: step.title,
                                           defaultAnswer: step.defaultAnswer});
          angoka.ccall('angoka_answer_text', null, ['string', 'number'],
                       [text === null ? '' : text, text === null ? 1 : 0]);
          break;
        }
        case 'Work':
          await work(step);
          break;
        case 'Done':
          tell('done', {written: step.written});
          return;
        default:  // Busy, FocusPassword, Settings, WorkDone: the page takes them as they are
          tell('step', {step});
      }
    }
  } catch (error) {
    tell('failed', {text: String(error)});
  } finally {
    removeRunFolder(folder);
  }
}

self.onmessage = (event) => {
  const message = event.data;
  switch (message.type) {
    case 'reply':
      if (message.buffer) writeBuffers.push(message.buffer);
      waiting.get(message.id)(message.value);
      waiting.delete(message.id);
      break;
    case 'file':
      files[message.box] = message.file;
      break;
    case 'run':
      run(message);
      break;
    case 'cancel':
      angoka._angoka_cancel();
      break;
    case 'destination':
      answer(message.id, angoka.ccall('angoka_destination', 'string', ['string', 'number'],
                                      [message.source, message.encrypting ? 1 : 0]));
      break;
    case 'fileType':
      answer(message.id, angoka.ccall('angoka_file_type', 'string', ['string'], [message.name]));
      break;
    case 'onlyFirstDropped':
      answer(message.id, angoka.ccall('angoka_only_first_dropped', 'string', ['string'], [message.name]));
      break;
  }
};
