// The window in the page: its controls drawn from the layout table the module hands over, its
// small handlers, the steps of a run shown as the window shows them (modal boxes, the busy
// state, progress and 中止), and the user's files: the sources chosen or dropped, the outputs
// written into a file picked with the save dialog where the browser has one, else downloaded.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const windowElement = $('window');
  const form = $('Form1');
  // The boxes whose file a run reads, and the pane each belongs to.
  const kSourceBoxes = {Text1_0: 0, Text1_2: 2};

  let setup = null;       // the layout, ranges and texts, from the module
  const files = [];       // the chosen files, by the box's index
  let running = false;
  let runBox = 0;  // the source box of the run under way
  let destinationFilled = false;  // the destination box holds what the page filled in
  let savedCaption = null;
  let chosenOutput = null;  // a file picked with the destination's 参照: {name, handle}
  let output = null;        // where the run's output goes while it is written

  let worker;
  try {
    const source = new Blob([$('worker-source').textContent], {type: 'text/javascript'});
    worker = new Worker(URL.createObjectURL(source));
  } catch (error) {
    $('unsupported').hidden = false;
    return;
  }

  // Requests to the worker that wait for its answer.
  const waiting = new Map();
  let nextRequest = 1;
  function ask(type, fields) {
    const id = nextRequest++;
    worker.postMessage(Object.assign({type, id}, fields));
    return new Promise((resolve) => waiting.set(id, resolve));
  }
  function answer(id, value) {
    worker.postMessage({type: 'reply', id, value});
  }

  const px = (twips) => twips / setup.twipsPerPixel + 'px';
  const lines = (text) => text.replace(/\r\n/g, '\n');

  function element(tag, properties, children) {
    const made = document.createElement(tag);
    for (const [key, value] of Object.entries(properties || {})) {
      if (key === 'text') made.textContent = value;
      else if (key in made && !key.includes('-')) made[key] = value;
      else made.setAttribute(key, value);
    }
    for (const child of children || []) made.append(child);
    return made;
  }

  // ---- The layout -------------------------------------------------------------------------

  function upDownValue(name) {
    const range = setup[name];
    const value = Math.trunc(Number($(name).value));
    return Math.min(range.max, Math.max(range.min, Number.isFinite(value) ? value : range.value));
  }

  function makeControl(control, firstInGroup) {
    const label = control.accessibleName || control.caption;
    switch (control.kind) {
      case 'frame':
        return element('div', {className: 'frame', id: control.name, role: 'group',
                               'aria-label': control.caption},
                       [element('span', {className: 'frame-caption', text: control.caption})]);
      case 'label':
        return element('div', {className: 'label', id: control.name, text: control.caption});
      case 'textBox':
        if (control.name in kSourceBoxes) {
          return element('div', {className: 'pathbox', id: control.name + '_box'}, [
            element('span', {className: 'pathbox-name hint', text: setup.texts.dropHint}),
            element('input', {type: 'file', id: control.name, 'aria-label': label}),
          ]);
        }
        return element('input', {type: 'text', id: control.name, 'aria-label': label, spellcheck: false,
                                 autocomplete: 'off'});
      case 'passwordBox':
        return element('input', {type: 'password', id: control.name, 'aria-label': label,
                                 autocomplete: 'off'});
      case 'button':
        return element('button', {type: 'button', id: control.name, text: control.caption,
                                  'aria-label': label});
      case 'option':
        return element('label', {className: 'option', id: control.name + '_label'}, [
          element('input', {type: 'radio', id: control.name, name: control.container,
                            checked: firstInGroup, 'aria-label': label}),
          element('span', {text: control.caption}),
        ]);
      case 'upDown': {
        // The number's own arrows show only under the pointer in some browsers: the control draws
        // its two, as the window's up-down control has them.
        const range = setup[control.name];
        const arrow = (direction) => element('button', {type: 'button', className: 'updown-' + direction,
                                                        tabIndex: -1, 'aria-hidden': 'true'});
        return element('div', {className: 'updown'}, [
          element('input', {type: 'number', id: control.name, min: range.min, max: range.max, step: 1,
                            value: range.value, 'aria-label': label}),
          arrow('up'), arrow('down'),
        ]);
      }
      default:
        return element('progress', {id: control.name, max: 1000, value: 0, 'aria-label': label});
    }
  }

  function drawWindow() {
    document.title = setup.title;
    $('caption').textContent = setup.title;
    form.style.width = px(setup.width);
    form.style.height = px(setup.height);
    // The window's font for the window and its boxes.
    document.body.style.fontFamily = setup.fontFamilies.map((family) => JSON.stringify(family)).join(', ') +
                                     ', sans-serif';
    document.body.style.fontSize = setup.fontPoints + 'pt';
    const containers = {Form1: form};
    const groups = new Set();
    for (const control of setup.controls) {
      const firstInGroup = control.kind === 'option' && !groups.has(control.container);
      if (control.kind === 'option') groups.add(control.container);
      const made = makeControl(control, firstInGroup);
      made.classList.add('control');
      Object.assign(made.style, {left: px(control.left), top: px(control.top), width: px(control.width),
                                 height: px(control.height)});
      containers[control.container].append(made);
      if (control.kind === 'frame') containers[control.name] = made;
      const focusable = $(control.name);
      if (control.tab >= 0 && focusable && focusable.tagName !== 'DIV' && focusable.tagName !== 'PROGRESS')
        focusable.tabIndex = control.tab + 1;
    }
    for (const name of ['RunProgress', 'RunCancel']) $(name).hidden = true;
    windowElement.hidden = false;
    for (const label of form.querySelectorAll('.label')) fitCaption(label);
    fitToScreen();
    window.addEventListener('resize', fitToScreen);
    $('Command2').focus();
  }

  // A caption wider than its label (the page's font is wider than the one the window was laid
  // out for) is narrowed just enough to fit, rather than cut off.
  function fitCaption(label) {
    const text = element('span', {text: label.textContent});
    label.replaceChildren(text);
    const needed = text.offsetWidth;
    if (needed > label.clientWidth) {
      text.style.display = 'inline-block';
      text.style.transformOrigin = 'left center';
      text.style.transform = `scaleX(${label.clientWidth / needed})`;
    }
  }

  // The window at its size, made smaller only where the screen is narrower than it.
  function fitToScreen() {
    const width = windowElement.offsetWidth;
    const room = document.documentElement.clientWidth - 16;
    windowElement.style.zoom = width > room ? String(room / width) : '';
  }

  // ---- The small handlers -----------------------------------------------------------------

  function showUpDown(name, echo) {
    $(echo).textContent = String(upDownValue(name));
  }

  // Which files a browse button offers, from the options selected.
  function browseFor(index) {
    const option = index === 2 ? ($('Option3').checked ? 'Option3' : 'Option4')
                               : ($('Option1').checked ? 'Option1' : 'Option2');
    return setup.browse.find((b) => b.index === index && b.option === option);
  }

  function offerFiles() {
    $('Text1_0').accept = browseFor(0).accept;
    $('Text1_2').accept = browseFor(2).accept;
  }

  function showChosen(index, file) {
    const name = document.querySelector(`#Text1_${index}_box .pathbox-name`);
    name.textContent = file ? file.name : setup.texts.dropHint;
    name.classList.toggle('hint', !file);
    name.title = file ? file.name : '';
  }

  function choose(index, file) {
    files[index] = file;
    showChosen(index, file);
    worker.postMessage({type: 'file', box: index, file});
    if (index === 0) sourceChosen();
  }

  // An empty destination, or one the page filled in and the user has not changed since, gets the
  // one that goes with the source and the direction.
  function sourceChosen() {
    if (destinationFilled || $('Text1_1').value === '') fillDestination();
  }

  async function fillDestination() {
    const source = files[0] ? files[0].name : '';
    $('Text1_1').value = await ask('destination', {source, encrypting: $('Option1').checked});
    destinationFilled = true;
  }

  // A file dropped on a source box selects the mode that goes with it; of several files only the
  // first is taken, and the user is told so.
  async function dropped(index, list) {
    if (running || list.length === 0) return;
    const file = list[0];
    choose(index, file);
    const type = await ask('fileType', {name: file.name});
    if (index === 0) select(type === 'qivg' ? 'Option2' : 'Option1');
    else select(type === 'bmp' ? 'Option4' : 'Option3');
    if (list.length > 1) await showBox({text: await ask('onlyFirstDropped', {name: file.name}), buttons: 'OK'});
  }

  function select(option) {
    if ($(option).checked) return;
    $(option).checked = true;
    $(option).dispatchEvent(new Event('change', {bubbles: true}));
  }

  // The destination's 参照: a save dialog where the browser has one; else the box takes a typed
  // name.
  async function browseDestination() {
    const box = $('Text1_1');
    if (typeof window.showSaveFilePicker !== 'function') {
      box.focus();
      box.select();
      return;
    }
    const browse = browseFor(1);
    const options = {suggestedName: box.value || undefined};
    if (browse.accept) {
      options.types = [{description: browse.description, accept: {'application/octet-stream': [browse.accept]}}];
    }
    try {
      const handle = await window.showSaveFilePicker(options);
      chosenOutput = {name: handle.name, handle};
      box.value = handle.name;
      destinationFilled = false;
    } catch (error) {
      // Cancelled: the box keeps its text.
    }
  }

  function closePage() {
    window.close();
    // A tab the user opened is closed only by the user.
    setTimeout(() => {
      if (!window.closed) showBox({text: setup.texts.closeTab, buttons: 'OK'});
    }, 300);
  }

  function connectHandlers() {
    for (const [name, index] of Object.entries(kSourceBoxes)) {
      const input = $(name);
      const box = $(name + '_box');
      input.addEventListener('change', () => {
        if (input.files.length > 0) choose(index, input.files[0]);
      });
      $('Command1_' + index).addEventListener('click', () => {
        offerFiles();
        input.click();
      });
      box.addEventListener('dragover', (event) => {
        event.preventDefault();
        box.classList.add('dropping');
      });
      box.addEventListener('dragleave', () => box.classList.remove('dropping'));
      box.addEventListener('drop', (event) => {
        event.preventDefault();
        box.classList.remove('dropping');
        dropped(index, Array.from(event.dataTransfer.files));
      });
    }
    // A file dropped elsewhere is not opened by the browser in place of the page.
    for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
    $('Text1_1').addEventListener('input', () => {
      destinationFilled = false;
    });
    $('Command1_1').addEventListener('click', browseDestination);
    for (const option of ['Option1', 'Option2']) {
      $(option).addEventListener('change', () => {
        offerFiles();
        if (destinationFilled) fillDestination();
      });
    }
    for (const option of ['Option3', 'Option4']) $(option).addEventListener('change', offerFiles);
    for (const [name, echo] of [['UD', 'Label5'], ['UD2', 'Label7']]) {
      const spin = $(name);
      spin.addEventListener('input', () => showUpDown(name, echo));
      spin.addEventListener('change', () => {
        spin.value = upDownValue(name);
        showUpDown(name, echo);
      });
      for (const [direction, by] of [['up', 1], ['down', -1]]) {
        spin.parentElement.querySelector('.updown-' + direction).addEventListener('click', () => {
          spin.value = Math.min(setup[name].max, Math.max(setup[name].min, upDownValue(name) + by));
          showUpDown(name, echo);
          spin.focus();
        });
      }
      spin.addEventListener('keydown', (event) => {
        const step = {PageUp: setup.pageStep, PageDown: -setup.pageStep}[event.key];
        if (!step) return;
        event.preventDefault();
        spin.value = Math.min(setup[name].max, Math.max(setup[name].min, upDownValue(name) + step));
        showUpDown(name, echo);
      });
    }
    // Return in a box presses the start button of its pane.
    for (const name of ['Text1_1', 'Text2']) {
      $(name).addEventListener('keydown', (event) => {
        if (event.key === 'Enter' && !event.isComposing) $('Command2').click();
      });
    }
    $('Command2').addEventListener('click', () =>
      start($('Option1').checked ? 'Encrypt' : 'Decrypt', 0));
    $('Command3').addEventListener('click', () => start($('Option3').checked ? 'Wrap' : 'Extract', 2));
    $('Command4').addEventListener('click', closePage);
    $('RunCancel').addEventListener('click', () => {
      worker.postMessage({type: 'cancel'});
      $('RunCancel').disabled = true;
    });
    offerFiles();
  }

  // ---- A run ------------------------------------------------------------------------------

  function start(kind, box) {
    if (running) return;
    running = true;
    form.setAttribute('aria-busy', 'true');
    runBox = box;
    const file = files[box];
    const request = {type: 'run', kind, box, source: file ? file.name : '', destination: '', password: '',
                     inKey: 0, rounds: 1};
    if (box === 0) {
      Object.assign(request, {destination: $('Text1_1').value, password: $('Text2').value,
                              inKey: upDownValue('UD'), rounds: upDownValue('UD2')});
    }
    worker.postMessage(request);
  }

  function enterBusy(swapCaption) {
    if (swapCaption) {
      savedCaption = document.title;
      document.title = setup.texts.busyCaption;
      $('caption').textContent = setup.texts.busyCaption;
    }
    windowElement.classList.add('busy');
    $('Command2').disabled = true;
    $('Command3').disabled = true;
    const progress = $('RunProgress');
    progress.value = 0;
    progress.classList.remove('stopped');
    progress.hidden = false;
    $('RunCancel').disabled = false;
    $('RunCancel').hidden = false;
  }

  // A finished run shows a full bar; one that failed or was cancelled shows where it stopped,
  // greyed.
  function workDone(succeeded) {
    $('RunCancel').disabled = true;
    if (succeeded) $('RunProgress').value = 1000;
    else $('RunProgress').classList.add('stopped');
  }

  function leaveBusy() {
    if (savedCaption !== null) {
      document.title = savedCaption;
      $('caption').textContent = savedCaption;
      savedCaption = null;
    }
    windowElement.classList.remove('busy');
    $('RunProgress').hidden = true;
    $('RunCancel').hidden = true;
    $('Command2').disabled = false;
    $('Command3').disabled = false;
    running = false;
    form.removeAttribute('aria-busy');
  }

  function showProgress(done, total) {
    if (!running || $('RunCancel').disabled) return;
    $('RunProgress').value = total === 0 ? 1000 : Math.floor(Math.min(done, total) * 1000 / total);
  }

  function takeStep(step) {
    switch (step.kind) {
      case 'Busy':
        enterBusy(step.swapCaption);
        break;
      case 'FocusPassword':
        $('Text2').focus();
        break;
      case 'Settings':
        $('UD').value = step.inKey;
        $('UD2').value = step.rounds;
        showUpDown('UD', 'Label5');
        showUpDown('UD2', 'Label7');
        break;
      case 'WorkDone':
        workDone(step.succeeded);
        break;
    }
  }

  // ---- The output -------------------------------------------------------------------------

  function showNotice(downloading) {
    $('notice').textContent = setup.texts.downloadNotice;
    $('notice').hidden = !downloading;
  }

  // The save dialog needs a click of the user's own shortly before it opens; when the click that
  // started the run is too long ago, the user is asked to click once more.
  async function pickOutput(name) {
    for (;;) {
      try {
        return await window.showSaveFilePicker({suggestedName: name});
      } catch (error) {
        if (error.name !== 'SecurityError' && error.name !== 'NotAllowedError') return null;
        if (!(await showBox({text: setup.texts.chooseOutput + name, buttons: 'OKCancel'}))) return null;
      }
    }
  }

  // Makes ready the file a Work step writes: false when there is none (the user cancelled the
  // save dialog).
  async function prepareOutput(name) {
    const picking = typeof window.showSaveFilePicker === 'function';
    showNotice(!picking);
    if (!picking) {
      output = {name, parts: []};
      return true;
    }
    // The destination picked with 参照 is used while the box still names it.
    const chosen = chosenOutput && chosenOutput.name === name && $('Text1_1').value === name;
    const handle = chosen ? chosenOutput.handle : await pickOutput(name);
    if (!handle) return false;
    try {
      output = {name: handle.name, handle, writable: await handle.createWritable(), queue: Promise.resolve(),
                failed: false};
    } catch (error) {
      return false;
    }
    if (chosen) chosenOutput = null;
    return true;
  }

  // Takes the bytes: into the picked file, in order, or into the parts of the download.
  function write(bytes) {
    if (output.parts) {
      output.parts.push(new Blob([bytes]));
      return Promise.resolve(true);
    }
    output.queue = output.queue.then(() => (output.failed ? null : output.writable.write(bytes)))
                       .catch(() => {
                         output.failed = true;
                       });
    return output.queue.then(() => !output.failed);
  }

  // The work succeeded: the picked file is completed, or the download starts. False when that
  // failed.
  async function keep() {
    const kept = output;
    output = null;
    if (kept.parts) {
      const link = element('a', {href: URL.createObjectURL(new Blob(kept.parts)), download: kept.name});
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      return true;
    }
    await kept.queue;
    try {
      if (kept.failed) throw new Error('write failed');
      await kept.writable.close();
      return true;
    } catch (error) {
      await kept.writable.abort().catch(() => {});
      return false;
    }
  }

  // The work failed or was cancelled: nothing of it is left in the user's file. The browser
  // writes beside the file until the writable is closed and drops that; the file the save
  // dialog left empty (made for a new name, or emptied for one to replace) goes too, where the
  // browser lets a page remove it.
  async function discard() {
    const discarded = output;
    output = null;
    if (!discarded || discarded.parts) return true;
    await discarded.queue;
    await discarded.writable.abort().catch(() => {});
    const handle = discarded.handle;
    if (typeof handle.remove === 'function' && typeof handle.getFile === 'function') {
      try {
        if ((await handle.getFile()).size === 0) await handle.remove();
      } catch (error) {
        // Left as the browser left it.
      }
    }
    return true;
  }

  // ---- Boxes ------------------------------------------------------------------------------

  // A modal box: text, and OK, はい and いいえ (YesNo: はい first and default; YesNoDefaultNo:
  // いいえ default), OK and キャンセル, or an input box. Resolves with the answer: true for OK or
  // はい, the typed text or null for an input box.
  function showBox({title, text, buttons, defaultAnswer}) {
    return new Promise((resolve) => {
      const texts = setup.texts;
      const input = buttons === 'Input';
      const labels = {OK: [texts.ok], OKCancel: [texts.ok, texts.cancel], YesNo: [texts.yes, texts.no],
                      YesNoDefaultNo: [texts.yes, texts.no], Input: [texts.ok, texts.cancel]}[buttons];
      const before = document.activeElement;
      const id = 'box' + nextRequest++;
      const field = input ? element('input', {type: 'text', value: defaultAnswer, spellcheck: false,
                                              'aria-labelledby': id + '_text'})
                          : null;
      const answers = labels.map((label, index) => element('button', {type: 'button', text: label}));
      const box = element('div', {className: 'box', role: 'alertdialog', 'aria-modal': 'true',
                                  'aria-labelledby': id + '_title', 'aria-describedby': id + '_text'}, [
        element('div', {className: 'box-title', id: id + '_title', text: title === undefined ? setup.title : title}),
        element('div', {className: 'box-body'}, [
          element('p', {className: 'box-text', id: id + '_text', text: lines(text)}),
          ...(field ? [field] : []),
        ]),
        element('div', {className: 'box-buttons'}, answers),
      ]);
      const overlay = element('div', {className: 'overlay'}, [box]);
      const close = (index) => {
        overlay.remove();
        if (before && before.isConnected) before.focus();
        if (input) resolve(index === 0 ? field.value : null);
        else resolve(index === 0);
      };
      answers.forEach((button, index) => button.addEventListener('click', () => close(index)));
      const last = answers.length - 1;
      box.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          close(last);
        } else if (event.key === 'Enter' && event.target === field && !event.isComposing) {
          event.preventDefault();
          close(0);
        } else if (event.key === 'Tab') {
          // The keyboard stays in the box.
          const stops = [...(field ? [field] : []), ...answers];
          const at = stops.indexOf(document.activeElement);
          event.preventDefault();
          stops[(at + (event.shiftKey ? stops.length - 1 : 1)) % stops.length].focus();
        }
      });
      document.body.append(overlay);
      if (field) {
        field.focus();
        field.select();
      } else {
        answers[buttons === 'YesNoDefaultNo' ? 1 : 0].focus();
      }
    });
  }

  // ---- The worker's messages --------------------------------------------------------------

  async function reply(message, value) {
    answer(message.id, await value);
  }

  worker.addEventListener('error', () => {
    if (!setup) $('unsupported').hidden = false;
  });

  worker.addEventListener('message', (event) => {
    const message = event.data;
    switch (message.type) {
      case 'ready':
        setup = JSON.parse(message.setup);
        drawWindow();
        connectHandlers();
        showNotice(typeof window.showSaveFilePicker !== 'function');
        break;
      case 'reply':
        waiting.get(message.id)(message.value);
        waiting.delete(message.id);
        break;
      case 'message':
        reply(message, showBox({title: message.title, text: message.text, buttons: 'OK'}));
        break;
      case 'question':
        reply(message, showBox({text: message.text, buttons: message.buttons}));
        break;
      case 'input':
        reply(message, showBox({title: message.title, text: message.text, buttons: 'Input',
                                defaultAnswer: message.defaultAnswer}));
        break;
      case 'output':
        // The destination box shows the name the pane's output is written under: the stored
        // name when the user took it.
        if (runBox === 0 && $('Text1_1').value !== message.name) {
          $('Text1_1').value = message.name;
          destinationFilled = true;
        }
        reply(message, prepareOutput(message.name));
        break;
      case 'write':
        // The buffer goes back to the worker, which fills it again.
        write(message.bytes).then((taken) => {
          const buffer = message.bytes.buffer;
          worker.postMessage({type: 'reply', id: message.id, value: taken, buffer}, [buffer]);
        });
        break;
      case 'keep':
        reply(message, keep());
        break;
      case 'discard':
        reply(message, discard());
        break;
      case 'progress':
        showProgress(message.done, message.total);
        break;
      case 'step':
        takeStep(message.step);
        break;
      case 'done':
        leaveBusy();
        break;
      case 'failed':
        if (!setup) {
          $('unsupported').hidden = false;
        } else {
          showBox({text: setup.texts.internalError, buttons: 'OK'}).then(leaveBusy);
        }
        break;
    }
  });
})();
