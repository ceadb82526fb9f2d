# The two commands of the README, and the pieces CI runs.
.PHONY: run server test asan build-clang test-clang build-release test-release test-arm64 test-armhf format-check fuzz setup

JOBS ?= $(shell nproc)
# Sanitized tests run several times slower and some start server processes of their own; at one
# test per core, tests that wait on a server in real time run out of time on a busy machine. Half
# the cores, but never fewer than JOBS allows up to two.
ASAN_JOBS ?= $(shell j=$(JOBS); h=$$(( (j + 1) / 2 )); [ $$h -lt 2 ] && h=$$(( j < 2 ? j : 2 )); echo $$h)

run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release --target idletower
	@if [ -n "$(ARGS)" ] || [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		./build/release/app/idletower $(ARGS); \
	else \
		echo "No display: the game plays itself for 30 minutes of game time, headless."; \
		./build/release/app/idletower --autoplay 30m --screenshots build/screenshots; \
	fi

server: setup
	cmake --preset release >/dev/null
	cmake --build --preset release --target idletower-server
	./build/release/app/idletower-server --port 0 --db build/idletower-server.db $(ARGS)

test: setup
	cmake --preset debug >/dev/null
	cmake --build --preset debug
	ctest --preset debug -j $(JOBS)

asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan -j $(ASAN_JOBS)

build-clang: setup
	cmake --preset clang >/dev/null
	cmake --build --preset clang

test-clang: build-clang
	ctest --preset clang -j $(JOBS)

build-release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release

test-release: build-release
	ctest --preset release -j $(JOBS)

# Cross builds for ARM, the suite under qemu-user; setup installs the cross tools on request.
test-arm64 test-armhf: test-%:
	@scripts/setup --arm
	cmake --preset $* >/dev/null
	cmake --build --preset $*
	ctest --preset $* -j $(JOBS)

format-check: setup
	git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror

fuzz: setup
	scripts/fuzz smoke

setup:
	@scripts/setup
