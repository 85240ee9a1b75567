// The calls the game's web platform makes into the page. Each hands over to the
// host object the page gives every game it starts (Module.host, see game.js);
// the waits suspend the game's own loop until the host wakes it.
mergeInto(LibraryManager.library, {
  web_ticks: function () {
    return Module.host.ticks();
  },

  // A wake-up called at once is no wait at all. The call goes through
  // handleSleep every time: on the way back into the game it ends the wait.
  // ms arrives signed: -1 is a wait with no deadline.
  web_wait__deps: ['$Asyncify'],
  web_wait: function (ms, forEvent) {
    var host = Module.host;
    Asyncify.handleSleep(function (wakeUp) {
      if (host.stopping || (forEvent && host.events.length)) wakeUp();
      else host.wait(ms < 0 ? null : ms, forEvent, wakeUp);
    });
  },

  web_wait_tick__deps: ['$Asyncify'],
  web_wait_tick: function () {
    var host = Module.host;
    Asyncify.handleSleep(function (wakeUp) {
      if (host.stopping) wakeUp();
      else host.waitTick(wakeUp);
    });
  },

  web_take_event: function (fields) {
    var event = Module.host.events.shift();
    if (!event) return 0;
    HEAP32.set(event, fields >> 2);
    return 1;
  },

  web_show: function (rgba, x, y, width, height) {
    Module.host.show(HEAPU8, rgba, x, y, width, height);
  },

  web_audio_available: function () {
    return Module.host.audio.available() ? 1 : 0;
  },

  web_audio_wanted: function () {
    return Module.host.audio.wanted();
  },

  web_audio_due: function () {
    return Module.host.audio.due();
  },

  web_activity: function (activity) {
    Module.host.activity(activity);
  },

  web_audio_play: function (samples, count) {
    Module.host.audio.play(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },

  web_ended: function () {
    Module.host.onEnded();
  },

  web_keep_file: function (path, data, size) {
    return Module.host.keep(UTF8ToString(path), HEAPU8.subarray(data, data + size));
  },
});
