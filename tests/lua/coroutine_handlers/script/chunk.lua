suiteChunk("file")
