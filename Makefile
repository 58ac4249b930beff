# make run    build and run the bundled hello game for 10 seconds of game time, headless
# make test   build with AddressSanitizer and UndefinedBehaviorSanitizer and run every test, then
#             the Java suite (a real JVM loading libveld) and the Lua suites in a plain build
# make bench  build optimised and run the benchmarks
# make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS (default 60) from tests/fuzz/corpus
JOBS    ?= $(shell nproc)
RELEASE := build/release
ASAN    := build/asan
BENCH   := build/bench
JAVA    := build/java
FUZZ    := build/fuzz

.PHONY: run test bench fuzz deps release asan java clean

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

# A JVM does not run with the sanitizers' runtime preloaded: the Java suite loads a plain libveld.
# The same plain build runs the Lua suites too: the allocator of a build without sanitizers
# reuses freed memory at once, which is where stale script handles show.
java: deps
	@cmake -S . -B $(JAVA) -DCMAKE_BUILD_TYPE=Debug -DVELD_TESTS=ON -DVELD_JAVA_TESTS=ON > /dev/null
	@cmake --build $(JAVA) -j $(JOBS) --target java_suite veld-sim veld-net-peer

test: asan java
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	cd $(JAVA) && ctest --output-on-failure -L java
	cd $(JAVA) && ctest --output-on-failure -j $(JOBS) -L lua

bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVELD_TESTS=OFF -DVELD_BENCH=ON > /dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

clean:
	rm -rf build

fuzz: deps
	@cmake -S . -B $(FUZZ) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELD_TESTS=OFF -DVELD_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ) -j $(JOBS) --target fuzz_protopack fuzz_xbuf fuzz_analyse
	@for f in protopack xbuf analyse; do \
		mkdir -p $(FUZZ)/corpus/$$f && \
		$(FUZZ)/tests/fuzz/fuzz_$$f -max_total_time=$(or $(FUZZ_SECONDS),60) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ)/ \
			$(FUZZ)/corpus/$$f tests/fuzz/corpus/$$f || exit 1; \
	done

# make tsan   the network tests and the Lua network suite under ThreadSanitizer, in build/tsan
.PHONY: tsan
tsan: deps
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-fsanitize=thread \
		-DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
		-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread > /dev/null
	@cmake --build build/tsan -j $(JOBS) --target test_net test_script test_files test_crypto veld-sim veld-net-peer
	@for t in test_net test_script test_files test_crypto; do \
		TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/unit/$$t --gtest_brief=1 || exit 1; done
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R '^lua\.(net|files|script_api|shutdown)$$'

# make soak   the network load test: 500 sessions for 60 s, then the same with faults (ASan build)
.PHONY: soak
soak: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELD_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN) -j $(JOBS) --target soak_net
	$(ASAN)/tests/net/soak_net --sessions 500 --seconds 60
	$(ASAN)/tests/net/soak_net --sessions 500 --seconds 60 --faults
