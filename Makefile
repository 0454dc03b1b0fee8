# Parvelle: build, test and run on Debian 12.
#   make run    install what is missing, build the app alone, start it
#   make test   install what is missing, build everything, run every test
#   make bench  build and run the benchmarks
#   make sanitize  build with AddressSanitizer and UndefinedBehaviorSanitizer
#                  in build-sanitize/ and run every test under them

BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DPARVELLE_WERROR=ON
endif

.PHONY: all deps configure build app test run bench sanitize clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The app and what it needs, without the tests and benchmarks.
app: configure
	@cmake --build $(BUILD) -j $(JOBS) --target parvelle

test: build
	@scripts/run-tests $(BUILD) $(JOBS)

run: app
	@scripts/run-app $(BUILD)

bench: build
	@scripts/run-benchmarks $(BUILD)

sanitize: deps
	@scripts/sanitize $(SANITIZE_BUILD) $(JOBS) $(CMAKE_FLAGS)

clean:
	rm -rf $(BUILD)
