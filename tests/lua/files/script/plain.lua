-- Loaded by the files suite, plain and encoded.
plainLoads = (plainLoads or 0) + 1
