# make run    build and run the bundled hello game for 10 seconds of game time, headless
# make test   build with AddressSanitizer and UndefinedBehaviorSanitizer and run every test
# make bench  build optimised and run the benchmarks
JOBS    ?= $(shell nproc)
RELEASE := build/release
ASAN    := build/asan
BENCH   := build/bench

.PHONY: run test bench deps release asan clean

deps:
	@./scripts/deps.sh

release: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELD_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELD_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN) -j $(JOBS)

run: release
	$(RELEASE)/host/sim/veld-sim --headless --seconds 10 examples/hello

test: asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVELD_TESTS=OFF -DVELD_BENCH=ON > /dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

clean:
	rm -rf build
