loadedCount = (loadedCount or 0) + 1
