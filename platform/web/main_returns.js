// Linked into every web program (--post-js). ryx_loop gives the browser a turn after each frame
// by unwinding main's stack (ASYNCIFY), so main first "returns" at its first frame and the port
// then never hears of its real return. This waits for that return and exits with main's status,
// as the desktop does: atexit handlers run and the page's onExit is called.
addOnPostRun(function () {
  if (typeof Asyncify === 'undefined' || !Asyncify.currData)
    return; // main already ended without yielding, and exit has run
  Asyncify.whenDone().then(function (status) {
    try {
      exit(status);
    } catch (e) {
      if (!(e instanceof ExitStatus))
        throw e;
    }
  });
});
