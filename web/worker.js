// The page's worker: it holds the WebAssembly module and drives the run flow step by step, as
// the window does (see PageModule.cpp). The page shows what a step shows and answers; the
// source is read from the user's file in chunks, and what the work writes goes to the page in
// chunks, at most kWritesInFlight of them waiting at a time.
'use strict';

const kWritesInFlight = 2;

let angoka = null;   // the module, once it is ready
let runs = 0;        // each run works in a folder of its own: /run1, /run2 ...
const files = [];    // the files chosen in the source boxes, by the box's index
const waiting = new Map();
let nextRequest = 1;
let writes = [];     // the page's answers to the writes it has not taken yet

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

const moduleSettings = {
  wasmBinary: Uint8Array.from(atob(kModuleBinary), (c) => c.charCodeAt(0)),
  // Bytes a work writes: the page takes them; the work waits while too many are on their way.
  pageWrite: async (bytes) => {
    const size = bytes.length;  // the bytes themselves go to the page
    writes.push(ask('write', {bytes}, [bytes.buffer]));
    let taken = true;
    while (writes.length >= kWritesInFlight) taken = (await writes.shift()) && taken;
    return taken ? size : -1;
  },
  pageProgress: (done, total) => tell('progress', {done, total}),
  print: () => {},
  printErr: () => {},
};

AngokaModule(moduleSettings).then((module) => {
  angoka = module;
  angoka.FS.filesystems.WORKERFS.reader = new FileReaderSync();
  tell('ready', {setup: angoka.ccall('angoka_setup', 'string')});
}, (error) => tell('failed', {text: String(error)}));

// The chosen file, readable in chunks under its own name in a new, empty folder that the run's
// outputs are written into.
function newRunFolder(file) {
  const FS = angoka.FS;
  const folder = '/run' + ++runs;
  FS.mkdir(folder);
  FS.chdir(folder);
  if (file) {
    const WORKERFS = FS.filesystems.WORKERFS;
    WORKERFS.createNode(FS.lookupPath(folder).node, file.name, WORKERFS.FILE_MODE, 0, file,
                        new Date(file.lastModified));
  }
  return folder;
}

function removeRunFolder(folder) {
  const FS = angoka.FS;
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
  let taken = true;
  for (const write of writes) taken = (await write) && taken;
  writes = [];
  let keepFailed = false;
  if (step.output !== undefined) {
    const kept = await ask(succeeded && taken ? 'keep' : 'discard', {});
    keepFailed = succeeded && !kept;
  }
  angoka._angoka_finished(keepFailed ? 1 : 0);
}

async function run(request) {
  const folder = newRunFolder(files[request.box] && files[request.box].name === request.source
                                  ? files[request.box] : null);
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
