// Reads at offsets past 2 GiB. The offset of a read arrives as two 32-bit halves, and the
// fd_pread of emscripten 3.1.6 (Debian 12's) uses the low half alone: a read past 4 GiB came
// from the wrong place and one past 2 GiB from a negative offset. This one takes both halves.
mergeInto(LibraryManager.library, {
  fd_pread__deps: ['$SYSCALLS', '$FS'],
  fd_pread__sig: 'iiiiiii',
  fd_pread: function(fd, iov, iovcnt, offset_low, offset_high, pnum) {
    try {
      var offset = offset_high * 0x100000000 + (offset_low >>> 0);
      var stream = SYSCALLS.getStreamFromFD(fd);
      HEAP32[pnum >> 2] = SYSCALLS.doReadv(stream, iov, iovcnt, offset);
      return 0;
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});
