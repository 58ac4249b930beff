# make run    build, start the demo server on free ports, play the demo game's scripted session (in a
#             window when DISPLAY is set, else headless), stop the server; screenshots in build/run
# make test   build with AddressSanitizer and UndefinedBehaviorSanitizer and run every test, then
#             the Java suite (a real JVM loading libveld) in a plain build
# make bench  build optimised and run the benchmarks, then the same scenes in Veld and in LÖVE under
#             Xvfb (bench/love.sh)
# make fuzz   build the libFuzzer targets with clang and run each for FUZZ_SECONDS (default 60) from tests/fuzz/corpus;
#             one verdict line per target, the full output in build/fuzz/fuzz_<target>.log
# make package  build the Debian package build/package/veld_<version>_<arch>.deb (CPack) of veld-sim,
#             the tools, the desktop libveld, the documents and examples/hello; then unpack it into
#             a scratch root, run hello with its veld-sim and check it with lintian
# make cross  build for a phone's processor, ARCH=arm64 (default) or ARCH=armhf (32-bit ARM), with
#             Debian's cross compiler in build/cross-ARCH, and run its suites under qemu-user
#             (CROSS_SUITES: some of library unit lua tour; all by default)
JOBS    ?= $(shell nproc)
# The builds' output without make's "Entering directory" lines (the CMake builds are makes too).
MAKEFLAGS += --no-print-directory
RELEASE := build/release
ASAN    := build/asan
BENCH   := build/bench
JAVA    := build/java
FUZZ    := build/fuzz
PACKAGE := build/package
ARCH    ?= arm64

.PHONY: run test bench fuzz deps release asan java clean cross package

deps:
	@./scripts/deps.sh

release: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELD_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

asan: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELD_SANITIZE=ON -DVELD_WERROR=ON > /dev/null
	@cmake --build $(ASAN) -j $(JOBS)

run: release
	@python3 tools/run_demo.py --sim $(RELEASE)/host/sim/veld-sim --crypt $(RELEASE)/tools/veld-crypt/veld-crypt \
		--out build/run

# A JVM does not run with the sanitizers' runtime preloaded: the Java suite loads a plain libveld.
# The same plain build runs the Lua suites again: the sanitizers never reuse an address, so a
# stale handle on a freed object only shows where the allocator does. Its char is unsigned, as on
# ARM, so a byte path that relies on a signed char fails here too.
java: deps
	@cmake -S . -B $(JAVA) -DCMAKE_BUILD_TYPE=Debug -DVELD_WERROR=ON -DVELD_TESTS=ON -DVELD_JAVA_TESTS=ON \
		-DCMAKE_C_FLAGS=-funsigned-char -DCMAKE_CXX_FLAGS=-funsigned-char > /dev/null
	@cmake --build $(JAVA) -j $(JOBS) --target java_suite veld-sim veld-net-peer

test: asan java
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	cd $(JAVA) && ctest --output-on-failure -j $(JOBS) -L 'java|lua'


bench:
	@./scripts/deps.sh bench
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVELD_TESTS=OFF -DVELD_BENCH=ON > /dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done
	@echo "== side by side with the libraries a game team would pick instead (one process, interleaved)"
	@w=$$(mktemp -d); $(BENCH)/host/sim/veld-sim --virtual-time --headless --log lua --writable $$w bench/side_by_side; \
		rm -rf $$w
	@echo "== start-up to the first line of app.lua (no pause), against lua5.1 -e 'print(1)'; medians of 40"
	@bench/startup.sh $(BENCH)/host/sim/veld-sim
	@echo "== dlopen of libveld and its JNI_OnLoad from a small loader, against libveld exporting every symbol; medians of 40"
	@bench/library_load.sh $(BENCH)/bench/load_library $(BENCH)/libveld.so $(BENCH)/bench/libveld-exporting-all.so
	@bench/love.sh $(BENCH)/host/sim/veld-sim

clean:
	rm -rf build

package: deps
	@cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DVELD_TESTS=OFF > /dev/null
	@cmake --build $(PACKAGE) -j $(JOBS)
	@cd $(PACKAGE) && cpack > cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@deb=$(PACKAGE)/$$(sed -n 's/^set(CPACK_DEBIAN_FILE_NAME "\(.*\)")$$/\1/p' $(PACKAGE)/CPackConfig.cmake); \
		echo "make package: $$deb"; tests/package/test_package.sh "$$deb"

cross:
	@./scripts/cross.sh $(ARCH) $(CROSS_SUITES)

# make clang  the whole tree with clang and -Werror, as the phone's NDK compiles it (build only)
.PHONY: clang
clang: deps
	@cmake -S . -B build/clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
		-DVELD_WERROR=ON -DVELD_TESTS=ON > /dev/null
	@cmake --build build/clang -j $(JOBS)

fuzz: deps asan
	@cmake -S . -B $(FUZZ) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELD_TESTS=OFF -DVELD_FUZZ=ON > /dev/null
	@cmake --build $(FUZZ) -j $(JOBS) --target fuzz_protopack fuzz_xbuf fuzz_analyse fuzz_image fuzz_plist fuzz_xml
	@failed=""; for f in protopack xbuf analyse image plist xml; do \
		echo "== fuzz_$$f ($(or $(FUZZ_SECONDS),60) s, log in $(FUZZ)/fuzz_$$f.log)"; \
		mkdir -p $(FUZZ)/corpus/$$f; \
		if $(FUZZ)/tests/fuzz/fuzz_$$f -max_total_time=$(or $(FUZZ_SECONDS),60) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus/$$f tests/fuzz/corpus/$$f > $(FUZZ)/fuzz_$$f.log 2>&1; then \
			echo "fuzz_$$f: no failure in $$(sed -n 's/^stat::number_of_executed_units: *//p' $(FUZZ)/fuzz_$$f.log) runs"; \
		else \
			echo "fuzz_$$f: FAILED, see $(FUZZ)/fuzz_$$f.log"; grep -m1 -A3 'ERROR\|==.*deadly' $(FUZZ)/fuzz_$$f.log; \
			failed="$$failed $$f"; \
		fi; \
	done; \
	calls=$$(( $(or $(FUZZ_SECONDS),60) * 4000 )); \
	echo "== hostile-argument sweep with $$calls random calls (ASan build, log in $(FUZZ)/sweep.log)"; \
	if VELD_SWEEP_RANDOM=$$calls tests/lua/run_suite.sh $(ASAN)/host/sim/veld-sim tests/lua/hostile_arguments \
		> $(FUZZ)/sweep.log 2>&1; then echo "sweep: $$(grep -a '^hostile sweep' $(FUZZ)/sweep.log)"; \
	else echo "sweep: FAILED, see $(FUZZ)/sweep.log"; failed="$$failed sweep"; fi; \
	[ -z "$$failed" ] || { echo "fuzz: failed:$$failed"; exit 1; }

# make tsan   the threaded tests and Lua suites (network, loader, IO threads, ciphers, texture loader) under ThreadSanitizer, in build/tsan;
#             reports inside Mesa's software renderer are suppressed (tests/tsan.supp), so a failure is a race of ours
TSAN_RUN := TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp"
.PHONY: tsan
tsan: deps
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=-fsanitize=thread \
		-DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
		-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread > /dev/null
	@cmake --build build/tsan -j $(JOBS) --target test_net test_script test_files test_crypto test_visuals veld-sim veld-net-peer
	@# Each suite's output goes to its log; the summary says which passed and shows a failure's report.
	@failed=""; for t in test_net test_script test_files test_crypto test_visuals; do \
		if $(TSAN_RUN) build/tsan/tests/unit/$$t --gtest_brief=1 > build/tsan/$$t.log 2>&1; then \
			echo "tsan: $$t passed"; \
		else echo "tsan: $$t FAILED (build/tsan/$$t.log):"; grep -m1 -A12 'WARNING: ThreadSanitizer\|FAILED' build/tsan/$$t.log; \
			failed="$$failed $$t"; fi; \
	done; \
	if (cd build/tsan && $(TSAN_RUN) ctest --output-on-failure -R '^lua\.(net|files|script_api|images|shutdown)$$') \
		> build/tsan/lua.log 2>&1; then echo "tsan: lua.net lua.files lua.script_api lua.images lua.shutdown passed"; \
	else echo "tsan: Lua suites FAILED (build/tsan/lua.log):"; grep -m1 -A12 'WARNING: ThreadSanitizer\|\*\*\*Failed' build/tsan/lua.log; \
		failed="$$failed lua"; fi; \
	[ -z "$$failed" ] && echo "tsan: all passed" || { echo "tsan: failed:$$failed"; exit 1; }

# make soak   the network load test: 500 sessions for 60 s, then the same with faults, then 200
#             sessions flooded for 20 s with the frames' wait for the sessions' lock (ASan build)
.PHONY: soak
soak: deps
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DVELD_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN) -j $(JOBS) --target soak_net
	@# The runs' log lines (every socket send) go to files; their closing figures are printed.
	@for mode in plain faults flood; do \
		case $$mode in faults) args="--sessions 500 --seconds 60 --faults";; \
			flood) args="--sessions 200 --seconds 20 --flood";; *) args="--sessions 500 --seconds 60";; esac; \
		$(ASAN)/tests/net/soak_net $$args > $(ASAN)/soak_$$mode.log 2>&1; \
		status=$$?; echo "== soak ($$mode), log in $(ASAN)/soak_$$mode.log"; \
		sed -n '/^soak: /,$$p' $(ASAN)/soak_$$mode.log | grep -v '^socket send' ; \
		[ $$status -eq 0 ] || { tail -5 $(ASAN)/soak_$$mode.log; exit 1; }; \
	done
