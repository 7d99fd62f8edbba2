// The page side of the web host: the page's events turned into the host's input, the picture put
// on a canvas of its own size (the compositor scales it, sharp, by CSS) at the next animation
// frame, the sound device, full screen, the on-screen keys, the soft keyboard's field, the hint
// and what assistive technology is told. WebHost (web_host.cpp) calls these and is called back
// through its exported zk_web_* functions.
mergeInto(LibraryManager.library, {
  $ZK: {
    canvas: null,
    ctx: null,
    img: null,      // ImageData at the picture's size, reused
    pending: null,  // the last picture handed over: {ptr, w, h}, put at the next frame
    raf: 0,
    pw: 0,
    ph: 0,
    audio: null,    // AudioContext, or null without one
    speaker: null,  // AudioWorkletNode or ScriptProcessorNode
    blocks: [],     // ScriptProcessor's queue: {at, samples}
    ready: false,   // the speaker can take samples
    field: null,    // the text field that brings up a soft keyboard and takes its typing
    composing: false,
    touch: false,   // a touch screen: taps, the on-screen keys
    lastTouch: -1e9,
    started: false, // the first gesture came
    ended: false,
    said: '',
    state: {},      // what tests and measurements read (window.zkState)
    recording: [],  // the session as recorded so far, in chunks (zk_web_record)
    replay: null,   // a recording played: {log: [lines], files: Map name -> bytes (null while made), pending}
    listeners: [],  // [target, type, fn, options]: removed when the program ends
    wake: null,     // the MessageChannel that ends a sleep's first step
    waking: null,
    timer: 0,       // the timer a sleep waits for, and what it wakes
    timerWake: null,
    frameWait: 0,   // the animation frame the program waits for, and what wakes it
    frameWake: null,
    inFrame: false, // the program runs in an animation frame's callback: its picture goes in it
    frameAt: 0,

    on: function(target, type, fn, options) {
      target.addEventListener(type, fn, options);
      ZK.listeners.push([target, type, fn, options]);
    },

    // A call into the host with one string argument (and a number), or two strings and a number.
    withString: function(fn, text, arg) {
      var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
      stringToUTF8(text, p, n);
      var r = fn(p, arg);
      _free(p);
      return r;
    },
    withStrings: function(fn, a, b, arg) {
      return ZK.withString(function(pa) { return ZK.withString(function(pb) { return fn(pa, pb, arg); }, b); }, a);
    },

    // The line below the picture: what this device needs to know (in the page, shell.html), or
    // what the screen asks where a tap would not go on.
    tipShown: null,  // the page's own hint, kept while another is shown
    hint: function() {
      var tip = document.getElementById('tip');
      if (!tip || ZK.ended || ZK.state.error || ZK.state.replaying) return;
      if (ZK.tipShown === null) ZK.tipShown = tip.innerHTML;
      if (/^PLAY MORE\?/.test(ZK.said))
        tip.textContent = 'PLAY MORE? Press Y to play again; any other key' + (ZK.touch ? ' or a tap' : '') + ' ends the game.';
      else if (ZK.pads)
        tip.textContent = 'Gamepad: Start goes on, X is yes, Y no; the d-pad types the game number (left 1, up 2, right 3, ' +
          'down erases); in a game the stick steers, A and B are the buttons, Back ends it.';
      else if (tip.innerHTML !== ZK.tipShown)
        tip.innerHTML = ZK.tipShown;
    },

    setTouch: function() {
      if (ZK.touch) return;
      ZK.touch = true;
      document.documentElement.classList.add('touch');
    },

    // A polite announcement, and the picture's name, when what the screen asks for changes (the
    // kit's words for it, or the end).
    describe: function(text) {
      if (ZK.ended) text = ZK.state.status === 0 ? 'The game has ended.' : 'The game stopped.';
      if (!text || text === ZK.said) return;
      var play = /^PLAY MORE\?/;
      var was = play.test(ZK.said);
      ZK.said = text;
      if (ZK.canvas) ZK.canvas.setAttribute('aria-label', 'ZUN KORBA: ' + text);
      var say = document.getElementById('say');
      if (say) say.textContent = text;
      if (was !== play.test(text)) ZK.hint();
    },

    gesture: function() {
      ZK.resumeAudio();
      if (!ZK.started) {
        ZK.started = true;
        var st = document.getElementById('start');
        if (st) st.remove();
      }
      if (!ZK.ended) _zk_web_gesture();
    },

    resumeAudio: function() {
      var a = ZK.audio;
      if (a && a.state === 'suspended') a.resume().catch(function() {});
    },

    fullscreen: function() {
      var d = document;
      if (d.fullscreenElement) {
        if (d.exitFullscreen) d.exitFullscreen().catch(function() {});
        return;
      }
      var el = d.documentElement;
      if (!el.requestFullscreen) return;
      var p = el.requestFullscreen({navigationUI: 'hide'});
      if (p && p.then) {
        p.then(function() {
          // A phone plays its 4:3 picture best across; browsers allow the lock only in full screen.
          if (ZK.touch && screen.orientation && screen.orientation.lock)
            screen.orientation.lock('landscape').catch(function() {});
        }, function() {});
      }
    },

    // The host's mute key (Ctrl+F8), pressed for the player; the key's name follows the kit's
    // state (zk_web_state), whichever key changed it.
    mute: function() {
      if (!ZK.ended) ZK.withStrings(_zk_web_key, 'F8', 'F8', 1);
    },

    // The picture handed over last, put on the canvas once per animation frame: the rows and
    // columns that changed since the last frame.
    frame: function(ts) {
      ZK.raf = 0;
      var p = ZK.pending;
      if (!p) return;
      ZK.pending = null;
      var c = ZK.canvas;
      if (c.width !== p.w || c.height !== p.h) {
        c.width = p.w;
        c.height = p.h;
        ZK.img = null;
      }
      if (!ZK.img) {
        ZK.img = ZK.ctx.createImageData(p.w, p.h);
        p.x0 = 0, p.y0 = 0, p.x1 = p.w, p.y1 = p.h;
      }
      var data = ZK.img.data, stride = p.w * 4;
      if (p.x0 === 0 && p.x1 === p.w) {
        data.set(HEAPU8.subarray(p.ptr + p.y0 * stride, p.ptr + p.y1 * stride), p.y0 * stride);
      } else {
        for (var y = p.y0; y < p.y1; ++y) {
          var o = y * stride + p.x0 * 4;
          data.set(HEAPU8.subarray(p.ptr + o, p.ptr + y * stride + p.x1 * 4), o);
        }
      }
      ZK.ctx.putImageData(ZK.img, 0, 0, p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
      var now = performance.now();
      if (!ZK.state.firstPicture) ZK.state.firstPicture = now;
      if (window.zkFrames) window.zkFrames.push(ts);  // a measurement asked for the frame times
    },

    // --- The page's events.
    keydown: function(e) {
      // A control of the page that has the focus keeps its keys (Tab moves between them).
      var t = e.target;
      if (t !== document.body && t !== ZK.canvas && t !== ZK.field && t !== document.documentElement) return;
      if (e.key === 'Tab' || e.isComposing || e.keyCode === 229) return;  // the focus's, the input method's
      if (e.key !== 'Escape') ZK.gesture();
      var mods = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.metaKey ? 4 : 0) | (e.shiftKey ? 8 : 0);
      if (ZK.withStrings(_zk_web_key, e.key, e.code || '', mods)) e.preventDefault();
    },

    mousedown: function(e) {
      if (performance.now() - ZK.lastTouch < 1000) return;  // the browser's echo of a touch
      var b = e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : -1;
      if (b < 0) return;
      ZK.gesture();
      _zk_web_button(b, 1);
      if (b === 1) e.preventDefault();
    },

    mouseup: function(e) {
      if (performance.now() - ZK.lastTouch < 1000) return;
      var b = e.button === 0 ? 0 : e.button === 2 ? 1 : e.button === 1 ? 2 : -1;
      if (b >= 0) _zk_web_button(b, 0);
    },

    mousemove: function(e) {
      if (performance.now() - ZK.lastTouch < 1000) return;
      var dx = Math.round(e.movementX || 0);
      if (dx) _zk_web_motion(dx, document.pointerLockElement === ZK.canvas ? 1 : 0);
    },

    dblclick: function(e) {
      // A double-click in play is two shots, not a request for full screen.
      if (document.pointerLockElement || performance.now() - ZK.lastTouch < 1000) return;
      ZK.fullscreen();
      e.preventDefault();
    },

    // Every touch on the page is the game's, but those on its keys and links: the room the
    // picture leaves is a touchpad.
    ontouch: function(e) {
      var t = e.target;
      if (t && t.closest && t.closest('button, a, input')) return;
      ZK.setTouch();
      ZK.lastTouch = performance.now();
      var type = ['touchstart', 'touchmove', 'touchend', 'touchcancel'].indexOf(e.type);
      // No scrolling, zoom or selection in play; outside play a pinch still zooms the page.
      if (ZK.state.playing && e.cancelable) e.preventDefault();
      // A touch's end makes no mouse events of its own (they would move the focus off the soft
      // keyboard's field) and no double-tap zoom.
      if (type === 2 && e.cancelable) e.preventDefault();
      var now = performance.now() / 1000;
      for (var i = 0; i < e.changedTouches.length; ++i) {
        var p = e.changedTouches[i];
        _zk_web_touch(type, p.identifier, p.clientX, p.clientY, now);
      }
      if (e.type === 'touchend') ZK.gesture();  // the touch that a browser counts as a gesture
    },

    // The field the soft keyboard types into: a character at a time, or a whole composition at
    // its end (an input method's or a predictive keyboard's updates are not typing).
    fieldEvents: function(f) {
      var sentinel = '  ';  // something for a soft keyboard's backspace to delete
      f.value = sentinel;
      var reset = function() { f.value = sentinel; };
      ZK.on(f, 'compositionstart', function() { ZK.composing = true; });
      ZK.on(f, 'compositionend', function(e) {
        ZK.composing = false;
        if (e.data) ZK.withString(_zk_web_text, e.data);
        reset();
      });
      ZK.on(f, 'input', function(e) {
        var t = e.inputType || '';
        if (ZK.composing || e.isComposing || t === 'insertCompositionText' || t === 'deleteCompositionText' ||
            t === 'insertFromComposition') return;
        if (t.indexOf('delete') === 0) {
          ZK.withString(_zk_web_screen_key, 'Backspace');
        } else if (t === 'insertLineBreak' || t === 'insertParagraph') {
          ZK.withString(_zk_web_screen_key, 'Enter');
        } else {
          var typed = e.data != null ? e.data : f.value.slice(sentinel.length);
          if (typed) ZK.withString(_zk_web_text, typed);
        }
        reset();
      });
    },

    // Gamepads with the standard mapping: A, B, X, Y, Back, Start, the d-pad, the left stick,
    // each change told to the kit (which maps them).
    pads: false,
    padState: {},
    padButtons: [[0, 0], [1, 1], [2, 2], [3, 3], [9, 4], [8, 5], [12, 6], [13, 7], [14, 8], [15, 9]],
    readPads: function() {
      var list = navigator.getGamepads ? navigator.getGamepads() : [];
      var seen = {};
      for (var i = 0; i < list.length; ++i) {
        var g = list[i];
        if (!g || !g.connected || g.mapping !== 'standard') continue;
        seen[g.index] = true;
        var was = ZK.padState[g.index];
        if (!was) {
          was = ZK.padState[g.index] = {buttons: [], axes: [0, 0]};
          _zk_web_pad(0, g.index, 0, 0);
        }
        ZK.padButtons.forEach(function(m) {
          var b = g.buttons[m[0]], down = !!(b && b.pressed);
          if (down !== !!was.buttons[m[1]]) {
            was.buttons[m[1]] = down;
            _zk_web_pad(2, g.index, m[1], down ? 1 : 0);
          }
        });
        for (var a = 0; a < 2; ++a) {
          var v = g.axes[a] || 0;
          if (v !== was.axes[a]) {
            was.axes[a] = v;
            _zk_web_pad(3, g.index, a, v);
          }
        }
      }
      Object.keys(ZK.padState).forEach(function(k) {
        if (!seen[k]) {
          delete ZK.padState[k];
          _zk_web_pad(1, Number(k), 0, 0);
        }
      });
    },

    keys: function() {
      var bar = document.getElementById('bar');
      if (!bar) return;
      ZK.on(bar, 'click', function(e) {
        var b = e.target.closest('button');
        if (!b) return;
        ZK.gesture();
        if (b.id === 'replay') { if (!ZK.ended) document.getElementById('replay-file').click(); return; }
        if (b.id === 'fs') ZK.fullscreen();
        else if (b.id === 'mute') ZK.mute();
        else if (b.id === 'kbd') { if (!ZK.ended) ZK.field.focus({preventScroll: true}); return; }
        else if (b.dataset.key && !ZK.ended) ZK.withString(_zk_web_screen_key, b.dataset.key);
        // A tap or click gives the keys back to the game; a key pressed on a focused control
        // leaves the focus there.
        if (e.detail > 0 && !ZK.ended && document.activeElement === b) ZK.canvas.focus({preventScroll: true});
      });
    },

    // A recording to replay, as its bytes: handed to the program, which reads it at once and
    // plays it in place of the run under way. 1 when taken; 0 and the reason in the hint if not.
    replayBytes: function(bytes) {
      if (ZK.ended) return 0;
      if (bytes.length > 64 * 1024 * 1024) {
        ZK.replayRefused('it is larger than 64 MB');
        return 0;
      }
      var p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      var r = _zk_web_replay(p, bytes.length);
      _free(p);
      return r;
    },
    replayFile: function(file) {
      if (!file) return;
      if (file.size > 64 * 1024 * 1024) return ZK.replayRefused('it is larger than 64 MB');
      file.arrayBuffer().then(function(b) { ZK.replayBytes(new Uint8Array(b)); },
                              function(e) { ZK.replayRefused('it cannot be read (' + e.message + ')'); });
    },
    replayRefused: function(why) {
      ZK.state.replayRefused = why;
      var tip = document.getElementById('tip');
      if (tip && !ZK.state.error) tip.textContent = 'That recording cannot be replayed: ' + why;
    },
    // A finished replay offers its log and the files its snap and dump lines made.
    replayLinks: function() {
      var r = ZK.replay, tip = document.getElementById('tip');
      if (!r || r.pending || r.linked || !tip) return;
      r.linked = true;
      var offer = function(name, parts, text, id) {
        var a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(parts, {type: 'application/octet-stream'}));
        a.download = name;
        a.textContent = text;
        if (id) a.id = id;
        tip.appendChild(document.createTextNode(' '));
        tip.appendChild(a);
      };
      offer('zun-korba-replay.txt', [r.log.join('\n') + '\n'], 'Download the replay\'s log', 'replay-log');
      r.files.forEach(function(bytes, name) { offer(name, [bytes], name); });
      ZK.state.replayDone = true;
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

  zk_web_init__deps: ['$ZK', 'zk_web_key', 'zk_web_screen_key', 'zk_web_text', 'zk_web_button', 'zk_web_motion',
                      'zk_web_lock_change', 'zk_web_focus_lost', 'zk_web_touch', 'zk_web_gesture', 'zk_web_pad', 'malloc',
                      'free', 'zk_web_replay'],
  zk_web_init: function() {
    var c = document.getElementById('screen');
    ZK.canvas = c;
    ZK.ctx = c.getContext('2d', {alpha: false});
    var doc = document;
    ZK.on(window, 'keydown', ZK.keydown, true);
    ZK.on(c, 'mousedown', ZK.mousedown);
    ZK.on(doc, 'mouseup', ZK.mouseup);
    ZK.on(doc, 'mousemove', ZK.mousemove);
    ZK.on(c, 'dblclick', ZK.dblclick);
    ZK.on(c, 'contextmenu', function(e) { e.preventDefault(); });
    ZK.on(doc, 'pointerlockchange', function() { _zk_web_lock_change(doc.pointerLockElement === c ? 1 : 0); });
    ZK.on(window, 'blur', function() { _zk_web_focus_lost(); });
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(t) {
      ZK.on(doc, t, ZK.ontouch, {passive: false});
    });
    // The soft keyboard's field: out of sight, never scrolled to, no corrections; named, since
    // a screen reader can reach it while a line is read.
    var f = doc.getElementById('soft-keys');
    ZK.field = f;
    ZK.fieldEvents(f);
    ZK.keys();
    ZK.on(window, 'gamepadconnected', function() {
      ZK.pads = true;
      ZK.hint();
    });
    // A hidden page draws no frames: a program waiting for one goes on, on timers.
    ZK.on(doc, 'visibilitychange', function() {
      var w = ZK.frameWake;
      if (doc.visibilityState !== 'hidden' || !w) return;
      cancelAnimationFrame(ZK.frameWait);
      ZK.frameWait = 0;
      ZK.frameWake = null;
      w(-1);
    });
    // A recording replayed: chosen by the page's control or dropped on the page, outside play;
    // a test hands one to zkReplay, and reads what it gave from zkReplayOut. The one-file page
    // has no replaying in it (it answers 0 when asked): no control is shown, and a drop is the
    // browser's.
    var pick = doc.getElementById('replay-file');
    if (!_zk_web_replay(0, -1)) {
      doc.documentElement.classList.add('no-replay');
      pick = null;
    }
    if (pick) ZK.on(pick, 'change', function() {
      ZK.replayFile(pick.files[0]);
      pick.value = '';
    });
    if (pick) ZK.on(doc, 'dragover', function(e) {
      if (!ZK.state.playing && e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0)
        e.preventDefault();
    });
    if (pick) ZK.on(doc, 'drop', function(e) {
      var f = e.dataTransfer && e.dataTransfer.files[0];
      if (!f) return;
      e.preventDefault();
      if (!ZK.state.playing) ZK.replayFile(f);
    });
    window.zkReplay = function(text) { return ZK.replayBytes(new TextEncoder().encode(text)); };
    window.zkReplayOut = function() { return ZK.replay; };
    // The browser's own full screen (F11) does not say so through the Fullscreen API.
    ZK.on(doc, 'fullscreenchange', function() {
      var b = doc.getElementById('fs');
      if (b) b.setAttribute('aria-pressed', doc.fullscreenElement ? 'true' : 'false');
    });
    // A soft keyboard shrinks the visual viewport; the layout follows where the browser does not
    // resize the page itself.
    var vv = window.visualViewport;
    if (vv) {
      var fit = function() { doc.documentElement.style.setProperty('--app-h', vv.height + 'px'); };
      ZK.on(vv, 'resize', fit);
      fit();
    }
    if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) ZK.setTouch();
    ZK.hint();
    window.zkState = ZK.state;
    if (doc.activeElement === doc.body) c.focus({preventScroll: true});
    ZK.describe();
    ZK.startAudio();
  },

  // The picture as RGBA bytes, and the box of it that changed; it stays in the host's buffer
  // until the next one. Pictures handed over between two frames add up their boxes.
  zk_web_draw__deps: ['$ZK'],
  zk_web_draw: function(ptr, w, h, x0, y0, x1, y1) {
    ZK.pw = w;
    ZK.ph = h;
    var p = ZK.pending;
    if (p && p.w === w && p.h === h) {
      p.ptr = ptr;
      p.x0 = Math.min(p.x0, x0), p.y0 = Math.min(p.y0, y0), p.x1 = Math.max(p.x1, x1), p.y1 = Math.max(p.y1, y1);
    } else {
      ZK.pending = {ptr: ptr, w: w, h: h, x0: p ? 0 : x0, y0: p ? 0 : y0, x1: p ? w : x1, y1: p ? h : y1};
    }
    if (!ZK.raf) ZK.raf = requestAnimationFrame(ZK.frame);
  },

  // The program hands the thread back until the next animation frame (`frame`, while the page is
  // shown), or for `ms` on a timer; the frame's time (ms), or -1 when a timer or a message woke it.
  zk_web_sleep__deps: ['$ZK'],
  zk_web_sleep: function(ms, frame) {
    return Asyncify.handleSleep(function(wake) {
      ZK.state.sleeps = (ZK.state.sleeps || 0) + 1;
      // What an animation frame resumed ends here: its picture goes in that frame, not the next.
      if (ZK.inFrame && ZK.pending) {
        if (ZK.raf) cancelAnimationFrame(ZK.raf);
        ZK.frame(ZK.frameAt);
      }
      // Gamepads are read, not told: their changes are queued just before the game goes on.
      var go = function(at) {
        if (ZK.pads) ZK.readPads();
        wake(at);
      };
      if (frame && document.visibilityState !== 'hidden') {
        ZK.frameWake = go;
        ZK.frameWait = requestAnimationFrame(function(ts) {
          ZK.frameWait = 0;
          ZK.frameWake = null;
          ZK.inFrame = true;
          ZK.frameAt = ts;
          try {
            go(ts);
          } finally {
            ZK.inFrame = false;
          }
        });
        return;
      }
      // A timer set from a message task starts a fresh chain: timers set from timers are held to
      // at least 4 ms after a few links, and a hidden page would stretch long chains to a minute.
      // One channel serves every sleep (a new one each time costs more than the sleep).
      var wakeUp = function() {
        ZK.timer = 0;
        ZK.timerWake = null;
        go(-1);
      };
      ZK.timerWake = wakeUp;
      if (!ZK.wake) {
        ZK.wake = new MessageChannel();
        ZK.wake.port1.onmessage = function() {
          var w = ZK.waking;
          ZK.waking = null;
          if (w) w();
        };
      }
      ZK.waking = ms > 0 ? function() { ZK.timer = setTimeout(wakeUp, ms); } : wakeUp;
      ZK.wake.port2.postMessage(0);
    });
  },

  // An event arrived while the program sleeps on a timer: it wakes now, on a timer of no delay, so
  // that the event's handlers and what they set going run first (a gesture's bounds among them).
  // Before the sleep's timer is set, the message that would set it sets this one instead.
  zk_web_wake__deps: ['$ZK'],
  zk_web_wake: function() {
    var w = ZK.timerWake;
    if (!w) return;
    var soon = function() { ZK.timer = setTimeout(w, 0); };
    if (ZK.timer) {
      clearTimeout(ZK.timer);
      soon();
    } else {
      ZK.waking = soon;
    }
  },

  zk_web_time_of_day: function(out) {
    var d = new Date();
    HEAP32[out >> 2] = d.getHours();
    HEAP32[(out >> 2) + 1] = d.getMinutes();
    HEAP32[(out >> 2) + 2] = d.getSeconds();
    HEAP32[(out >> 2) + 3] = Math.floor(d.getMilliseconds() / 10);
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

  zk_web_set_fullscreen__deps: ['$ZK'],
  zk_web_set_fullscreen: function(on) {
    if (!!on !== !!document.fullscreenElement) ZK.fullscreen();
  },

  zk_web_is_fullscreen: function() { return document.fullscreenElement ? 1 : 0; },

  // A file the player asked for, offered as a download.
  zk_web_download: function(name, ptr, n) {
    try {
      var url = URL.createObjectURL(new Blob([HEAPU8.slice(ptr, ptr + n)]));
      var a = document.createElement('a');
      a.href = url;
      a.download = UTF8ToString(name);
      a.click();
      setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  zk_web_soft_keyboard__deps: ['$ZK'],
  zk_web_soft_keyboard: function(on) {
    var f = ZK.field;
    if (!f) return;
    if (on) {
      if (document.activeElement !== f) f.focus({preventScroll: true});
    } else if (document.activeElement === f) {
      ZK.canvas.focus({preventScroll: true});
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

  zk_web_audio_rate__deps: ['$ZK'],
  zk_web_audio_rate: function() { return ZK.audio ? ZK.audio.sampleRate : 48000; },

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
  zk_web_state: function(mode, version, pictures, waiting, playing, locked, audio, line, presses, motion, muted,
                         paused) {
    // Called at every hand-over: the page itself changes only when what it shows does.
    var s = ZK.state;
    if (s.muted !== !!muted) {
      s.muted = !!muted;
      var b = document.getElementById('mute');
      if (b) b.textContent = muted ? 'Unmute' : 'Mute';
    }
    s.paused = !!paused;
    var changed = s.mode !== mode || s.waiting !== !!waiting || s.playing !== !!playing || s.lineEntry !== !!line;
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
    if (!changed) return;
    var root = document.documentElement.classList;
    root.toggle('playing', s.playing);
    root.toggle('line', s.lineEntry);
  },

  // The kit's words for what the screen asks (screen_words.h).
  zk_web_say__deps: ['$ZK'],
  zk_web_say: function(words) { ZK.describe(UTF8ToString(words)); },

  zk_web_game_time__deps: ['$ZK'],
  zk_web_game_time: function(t, latency, lead) {
    var s = ZK.state;
    s.gameTime = t;
    s.audioLatency = latency;
    s.audioLead = lead;
  },

  zk_web_event__deps: ['$ZK'],
  zk_web_event: function(line) {
    var s = ZK.state;
    // The last few only: a long session changes mode twice a round.
    (s.events = s.events || []).push(UTF8ToString(line));
    if (s.events.length > 16) s.events.shift();
  },

  // The kit's notices ("zun-korba: muted"): told politely, and kept in the console.
  zk_web_notice: function(line) {
    var text = UTF8ToString(line);
    console.info(text);
    var say = document.getElementById('say');
    if (say) say.textContent = text.replace(/^zun-korba: /, '');
  },

  zk_web_error__deps: ['$ZK'],
  zk_web_error: function(line) {
    var text = UTF8ToString(line);
    console.error(text);
    ZK.state.error = text;
    var tip = document.getElementById('tip');
    if (tip) {
      tip.textContent = text;
      tip.className = 'error';
    }
  },

  zk_web_record__deps: ['$ZK'],
  zk_web_record: function(data, size) {
    // Kept for the download at the end. The chunks are folded into a Blob every so often, so the
    // bytes wait in the browser's blob store and the script's heap holds one object, not one a flush.
    ZK.recording.push(HEAPU8.slice(data, data + size));
    if (ZK.recording.length >= 64) ZK.recording = [new Blob(ZK.recording)];
    ZK.state.recordedBytes = (ZK.state.recordedBytes || 0) + size;
  },

  // The program has ended: the page's keys and touches go back to the browser, and the
  // recording of the session, a script zun-korba-headless replays, is offered to keep.
  zk_web_ended__deps: ['$ZK'],
  zk_web_ended: function(status) {
    ZK.ended = true;
    ZK.state.ended = true;
    ZK.state.status = status;
    ZK.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2], l[3]); });
    ZK.listeners = [];
    document.documentElement.classList.remove('playing', 'line');
    document.documentElement.classList.add('ended');
    var tip = document.getElementById('tip');
    if (tip && !ZK.state.error) {
      tip.textContent = status === 0 ? 'The game has ended. Reload the page to play again.' :
                                       'The game stopped (status ' + status + ').';
      if (status !== 0) tip.className = 'error';
    }
    if (document.pointerLockElement && document.exitPointerLock) document.exitPointerLock();
    if (ZK.recording.length && tip) {
      var url = URL.createObjectURL(new Blob(ZK.recording, {type: 'text/plain'}));
      ZK.state.recordingUrl = url;
      var a = document.createElement('a');
      a.id = 'recording';
      a.href = url;
      a.download = 'zun-korba-session.txt';
      a.textContent = 'Download the recording';
      tip.appendChild(document.createTextNode(' '));
      tip.appendChild(a);
    }
    ZK.describe();
    ZK.replayLinks();
  },

  zk_web_replay_started__deps: ['$ZK'],
  zk_web_replay_started: function() {
    ZK.replay = {log: [], files: new Map(), pending: 0, linked: false};
    ZK.state.replaying = true;
    ZK.state.replayDone = false;
    ZK.state.error = undefined;
    var tip = document.getElementById('tip');
    if (tip) {
      tip.className = '';
      tip.textContent = 'Replaying a recording: its keys and mouse play; Pause, the sound keys and full screen ' +
        'still work here.';
    }
  },

  zk_web_replay_line__deps: ['$ZK'],
  zk_web_replay_line: function(line) { ZK.replay.log.push(UTF8ToString(line)); },

  zk_web_replay_file__deps: ['$ZK'],
  zk_web_replay_file: function(name, ptr, n) { ZK.replay.files.set(UTF8ToString(name), HEAPU8.slice(ptr, ptr + n)); },

  // A snapshot's pixels (0xAARRGGBB words) made into a PNG by a canvas of their size; its place
  // among the files is kept while the browser encodes it.
  zk_web_replay_snap__deps: ['$ZK'],
  zk_web_replay_snap: function(name, ptr, w, h) {
    var r = ZK.replay, file = UTF8ToString(name), words = HEAPU32.subarray(ptr >> 2, (ptr >> 2) + w * h);
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var ctx = c.getContext('2d'), img = ctx.createImageData(w, h), d = img.data;
    for (var i = 0; i < words.length; ++i) {
      var v = words[i];
      d[i * 4] = (v >>> 16) & 255, d[i * 4 + 1] = (v >>> 8) & 255, d[i * 4 + 2] = v & 255, d[i * 4 + 3] = 255;
    }
    ctx.putImageData(img, 0, 0);
    r.files.set(file, null);
    ++r.pending;
    c.toBlob(function(blob) {
      blob.arrayBuffer().then(function(b) {
        if (r.files.get(file) === null) r.files.set(file, new Uint8Array(b));
        if (--r.pending === 0 && ZK.ended) ZK.replayLinks();
      });
    }, 'image/png');
  },

  zk_web_replay_refused__deps: ['$ZK'],
  zk_web_replay_refused: function(why) { ZK.replayRefused(UTF8ToString(why)); },
});
