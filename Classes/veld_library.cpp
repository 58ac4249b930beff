// The one shared library: every subsystem library is linked into it whole.
