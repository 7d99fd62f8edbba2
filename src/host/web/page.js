// The page side of the web host: the canvas and its sharp scaling, the sound device, full screen,
// the soft keyboard and the line below the picture. WebHost (web_host.cpp) calls these; events
// reach it through emscripten's html5 callbacks.
mergeInto(LibraryManager.library, {
  $ZK: {
    canvas: null,
    source: null,  // the picture at its own size
    big: null,     // the picture blown up by whole numbers, smoothed down to the canvas
    pw: 0,
    ph: 0,
    audio: null,   // AudioContext, or null without one
    speaker: null, // AudioWorkletNode or ScriptProcessorNode
    blocks: [],    // ScriptProcessor's queue: {at, samples}
    ready: false,  // the speaker can take samples
    field: null,   // the hidden text field that brings up a soft keyboard
    state: {},     // what tests and measurements read (window.zkState)
    recording: [], // the session as recorded so far, in chunks (zk_web_record)

    // The largest 4:3 canvas the window holds above the hint, its backing store in device pixels.
    layout: function() {
      var c = ZK.canvas;
      if (!c) return;
      var hint = document.getElementById('hint');
      var full = !!document.fullscreenElement;
      var hh = (hint && !full) ? hint.offsetHeight : 0;
      var aw = Math.max(1, window.innerWidth), ah = Math.max(1, window.innerHeight - hh);
      var w = Math.min(aw, ah * 4 / 3), h = w * 3 / 4;
      w = Math.floor(w); h = Math.floor(h);
      c.style.width = w + 'px';
      c.style.height = h + 'px';
      var dpr = window.devicePixelRatio || 1;
      var bw = Math.max(1, Math.round(w * dpr)), bh = Math.max(1, Math.round(h * dpr));
      if (c.width !== bw || c.height !== bh) {
        c.width = bw;
        c.height = bh;
        ZK.scale();
      }
    },

    // Sharp pixels at any size: nearest up by whole numbers to at least the canvas, then one
    // linear step down the last fraction, so that only the seams between pixels are blended.
    scale: function() {
      var c = ZK.canvas, pw = ZK.pw, ph = ZK.ph;
      if (!c || !pw) return;
      var g = c.getContext('2d');
      var kx = Math.max(1, Math.ceil(c.width / pw)), ky = Math.max(1, Math.ceil(c.height / ph));
      if (pw * kx === c.width && ph * ky === c.height) {
        g.imageSmoothingEnabled = false;
        g.drawImage(ZK.source, 0, 0, c.width, c.height);
        return;
      }
      var big = ZK.big;
      if (big.width !== pw * kx || big.height !== ph * ky) {
        big.width = pw * kx;
        big.height = ph * ky;
      }
      var bg = big.getContext('2d');
      bg.imageSmoothingEnabled = false;
      bg.drawImage(ZK.source, 0, 0, big.width, big.height);
      g.imageSmoothingEnabled = true;
      g.imageSmoothingQuality = 'low';  // plain bilinear: no mipmaps that would blur whole pixels
      g.drawImage(big, 0, 0, c.width, c.height);
    },

    hint: function(text, error) {
      var h = document.getElementById('hint');
      if (!h) return;
      h.textContent = text;
      h.className = error ? 'error' : '';
      ZK.layout();
    },

    // The speaker: samples arrive in blocks, each with the audio frame at which it is heard;
    // what arrives late is cut to what is still to come, and gaps are silence.
    worklet: "class ZkSpeaker extends AudioWorkletProcessor {" +
      "constructor(){super();this.q=[];this.port.onmessage=(e)=>this.q.push(e.data);}" +
      "process(inputs,outputs){const o=outputs[0];const out=o[0];const n=out.length;const f=currentFrame;" +
      "out.fill(0);const q=this.q;" +
      "while(q.length){const b=q[0];const end=b.at+b.s.length;" +
      "if(end<=f){q.shift();continue;}if(b.at>=f+n)break;" +
      "const s=Math.max(f,b.at),e=Math.min(f+n,end);for(let i=s;i<e;i++)out[i-f]=b.s[i-b.at];" +
      "if(end<=f+n)q.shift();else break;}" +
      "for(let c=1;c<o.length;c++)o[c].set(out);return true;}}" +
      "registerProcessor('zk-speaker',ZkSpeaker);",

    startAudio: function() {
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) return;
      try {
        ZK.audio = new AC({latencyHint: 'interactive'});
      } catch (e) {
        ZK.audio = null;
        return;
      }
      var ctx = ZK.audio;
      var fallback = function() {
        if (ZK.speaker || !ctx.createScriptProcessor) return;
        var sp = ctx.createScriptProcessor(1024, 0, 1);
        sp.onaudioprocess = function(e) {
          var out = e.outputBuffer.getChannelData(0), n = out.length;
          var f = Math.round(e.playbackTime * ctx.sampleRate), q = ZK.blocks;
          out.fill(0);
          while (q.length) {
            var b = q[0], end = b.at + b.s.length;
            if (end <= f) { q.shift(); continue; }
            if (b.at >= f + n) break;
            var s = Math.max(f, b.at), en = Math.min(f + n, end);
            for (var i = s; i < en; i++) out[i - f] = b.s[i - b.at];
            if (end <= f + n) q.shift(); else break;
          }
        };
        sp.connect(ctx.destination);
        ZK.speaker = sp;
        ZK.state.speaker = 'script-processor';
        ZK.ready = true;
      };
      if (ctx.audioWorklet && window.AudioWorkletNode) {
        // A data: address loads from file:// too, where a blob: one has no origin to match.
        var url = 'data:application/javascript;base64,' + btoa(ZK.worklet);
        ctx.audioWorklet.addModule(url).then(function() {
          var node = new AudioWorkletNode(ctx, 'zk-speaker', {numberOfInputs: 0, outputChannelCount: [1]});
          node.connect(ctx.destination);
          ZK.speaker = node;
          ZK.state.speaker = 'audio-worklet';
          ZK.ready = true;
        }, fallback);
      } else {
        fallback();
      }
    },
  },

  zk_web_init__deps: ['$ZK'],
  zk_web_init: function() {
    var c = document.getElementById('screen');
    ZK.canvas = c;
    ZK.source = document.createElement('canvas');
    ZK.big = document.createElement('canvas');
    c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    c.addEventListener('touchstart', function(e) { e.preventDefault(); }, {passive: false});
    c.addEventListener('touchmove', function(e) { e.preventDefault(); }, {passive: false});
    window.addEventListener('resize', ZK.layout);
    document.addEventListener('fullscreenchange', ZK.layout);
    if (window.matchMedia) {
      // A change of device pixel ratio (zoom, another monitor) does not always resize the window.
      var watch = function() {
        var m = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        var once = function() { ZK.layout(); watch(); };
        if (m.addEventListener) m.addEventListener('change', once, {once: true});
      };
      watch();
    }
    // The soft keyboard's field: off screen, never scrolled into view, no corrections.
    var f = document.createElement('input');
    f.type = 'text';
    f.id = 'soft-keys';
    f.autocomplete = 'off';
    f.setAttribute('autocapitalize', 'off');
    f.setAttribute('autocorrect', 'off');
    f.spellcheck = false;
    f.setAttribute('aria-hidden', 'true');
    f.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;';
    document.body.appendChild(f);
    ZK.field = f;
    var sentinel = '  ';
    f.value = sentinel;
    f.addEventListener('input', function(e) {
      var t = e.inputType || '';
      if (t.indexOf('delete') === 0) {
        Module._zk_web_soft_key(1);
      } else if (t === 'insertLineBreak' || t === 'insertParagraph') {
        Module._zk_web_soft_key(2);
      } else {
        var typed = e.data != null ? e.data : f.value.slice(sentinel.length);
        if (typed) {
          var n = lengthBytesUTF8(typed) + 1, p = _malloc(n);
          stringToUTF8(typed, p, n);
          Module._zk_web_text(p);
          _free(p);
        }
      }
      f.value = sentinel;
    });
    window.zkState = ZK.state;
    ZK.layout();
    ZK.startAudio();
  },

  // The picture, 0xAARRGGBB words turned into RGBA bytes by the host.
  zk_web_draw__deps: ['$ZK'],
  zk_web_draw: function(ptr, w, h) {
    var s = ZK.source;
    if (s.width !== w || s.height !== h) {
      s.width = w;
      s.height = h;
    }
    ZK.pw = w;
    ZK.ph = h;
    var now = performance.now();
    if (!ZK.state.firstPicture) ZK.state.firstPicture = now;
    if (window.zkFrames) window.zkFrames.push(now);  // a measurement asked for the frame times
    var img = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4), w, h);
    s.getContext('2d').putImageData(img, 0, 0);
    ZK.scale();
  },

  zk_web_sleep__deps: ['$ZK'],
  zk_web_sleep: function(ms) {
    // A timer set from a message task starts a fresh chain: timers set from timers are held to
    // at least 4 ms after a few links, and a hidden page would stretch long chains to a minute.
    Asyncify.handleSleep(function(wakeUp) {
      var ch = new MessageChannel();
      ch.port1.onmessage = function() {
        if (ms > 0) setTimeout(wakeUp, ms); else wakeUp();
      };
      ch.port2.postMessage(0);
    });
  },

  zk_web_time_of_day: function(out) {
    var d = new Date();
    HEAP32[out >> 2] = d.getHours();
    HEAP32[(out >> 2) + 1] = d.getMinutes();
    HEAP32[(out >> 2) + 2] = d.getSeconds();
    HEAP32[(out >> 2) + 3] = Math.floor(d.getMilliseconds() / 10);
  },

  zk_web_hint__deps: ['$ZK'],
  zk_web_hint: function(text, error) { ZK.hint(UTF8ToString(text), !!error); },

  zk_web_fullscreen: function() {
    var d = document;
    if (d.fullscreenElement) {
      if (d.exitFullscreen) d.exitFullscreen();
    } else {
      var el = d.documentElement;
      if (el.requestFullscreen) el.requestFullscreen().catch(function() {});
    }
  },

  zk_web_request_lock__deps: ['$ZK'],
  zk_web_request_lock: function() {
    var c = ZK.canvas;
    if (!c || !c.requestPointerLock || document.pointerLockElement === c) return;
    try {
      var p = c.requestPointerLock();
      if (p && p.catch) p.catch(function() {});
    } catch (e) {}
  },

  zk_web_exit_lock: function() {
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
  },

  zk_web_soft_keyboard__deps: ['$ZK'],
  zk_web_soft_keyboard: function(on) {
    var f = ZK.field;
    if (!f) return;
    if (on) {
      if (document.activeElement !== f) f.focus({preventScroll: true});
    } else if (document.activeElement === f) {
      f.blur();
    }
  },

  zk_web_soft_keyboard_up__deps: ['$ZK'],
  zk_web_soft_keyboard_up: function() { return ZK.field && document.activeElement === ZK.field ? 1 : 0; },

  // 0: no audio at all; 1: suspended (no gesture yet); 2: running.
  zk_web_audio_state__deps: ['$ZK'],
  zk_web_audio_state: function() {
    var a = ZK.audio;
    if (!a) return 0;
    return a.state === 'running' && ZK.ready ? 2 : 1;
  },

  zk_web_audio_resume__deps: ['$ZK'],
  zk_web_audio_resume: function() {
    var a = ZK.audio;
    if (a && a.state === 'suspended') a.resume().catch(function() {});
  },

  zk_web_audio_rate__deps: ['$ZK'],
  zk_web_audio_rate: function() { return ZK.audio ? ZK.audio.sampleRate : 48000; },

  // The audio clock against performance.now(), in seconds: the moment now is heard, when the
  // browser says so, else the context's own time.
  zk_web_audio_clock__deps: ['$ZK'],
  zk_web_audio_clock: function(now_out) {
    var a = ZK.audio;
    var t = a.currentTime, now = performance.now();
    if (a.getOutputTimestamp) {
      var ts = a.getOutputTimestamp();
      if (ts && ts.performanceTime > 0 && ts.contextTime > 0) {
        t = ts.contextTime;
        now = ts.performanceTime;
      }
    }
    HEAPF64[now_out >> 3] = now / 1000;
    return t;
  },

  zk_web_audio_frame__deps: ['$ZK'],
  zk_web_audio_frame: function() { return ZK.audio.currentTime * ZK.audio.sampleRate; },

  zk_web_audio_send__deps: ['$ZK'],
  zk_web_audio_send: function(at, ptr, n) {
    var s = HEAPF32.slice(ptr >> 2, (ptr >> 2) + n);
    var sp = ZK.speaker;
    if (!sp) return;
    if (sp.port) sp.port.postMessage({at: at, s: s}, [s.buffer]);
    else ZK.blocks.push({at: at, s: s});
  },

  zk_web_state__deps: ['$ZK'],
  zk_web_state: function(mode, version, pictures, waiting, playing, locked, audio, line, presses, motion) {
    var s = ZK.state;
    s.mode = mode;
    s.version = version;
    s.pictures = pictures;
    s.waiting = !!waiting;
    s.playing = !!playing;
    s.locked = !!locked;
    s.audio = audio;
    s.lineEntry = !!line;
    s.presses = presses;
    s.motion = motion;
    s.width = ZK.pw;
    s.height = ZK.ph;
  },

  zk_web_game_time__deps: ['$ZK'],
  zk_web_game_time: function(t) { ZK.state.gameTime = t; },

  zk_web_event__deps: ['$ZK'],
  zk_web_event: function(line) {
    var s = ZK.state;
    (s.events = s.events || []).push(UTF8ToString(line));
  },

  zk_web_error__deps: ['$ZK'],
  zk_web_error: function(line) {
    var text = UTF8ToString(line);
    console.error(text);
    ZK.state.error = text;
    ZK.hint(text, true);
  },

  zk_web_record__deps: ['$ZK'],
  zk_web_record: function(data, size) {
    ZK.recording.push(HEAPU8.slice(data, data + size));
    ZK.state.recordedBytes = (ZK.state.recordedBytes || 0) + size;
  },

  zk_web_ended__deps: ['$ZK'],
  zk_web_ended: function(status) {
    ZK.state.ended = true;
    ZK.state.status = status;
    var h = document.getElementById('hint');
    if (status === 0) ZK.hint('The game has ended. Reload the page to play again.', false);
    else if (h && h.className !== 'error') ZK.hint('The game stopped (status ' + status + ').', true);
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
    // The recording of the session, a script zun-korba-headless replays: offered to keep.
    if (ZK.recording.length && h) {
      var url = URL.createObjectURL(new Blob(ZK.recording, {type: 'text/plain'}));
      ZK.state.recordingUrl = url;
      var a = document.createElement('a');
      a.id = 'recording';
      a.href = url;
      a.download = 'zun-korba-session.txt';
      a.textContent = 'Download the recording';
      a.style.color = 'inherit';
      h.appendChild(document.createTextNode(' '));
      h.appendChild(a);
    }
  },
});
