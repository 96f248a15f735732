# make run   installs what is missing, builds and starts KUTA on ./kuta-data
# make test  installs what is missing, builds and runs every test
# With the CI environment variable set (as in CI), warnings are errors.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FOLDER ?= $(CURDIR)/kuta-data
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR = $(CURDIR)

.PHONY: run test deps configure build clean

deps:
	./scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release; \
	fi
	@if [ -n "$$CI" ] && [ "$$CI" != false ]; then \
	  cmake -S . -B $(BUILD_DIR) -DKUTA_WERROR=ON >/dev/null; \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/kuta --folder "$(FOLDER)"

test: build
	rm -rf $(BUILD_DIR)/reached
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	$(BUILD_DIR)/tests/reached/kuta_reached_report $(BUILD_DIR)/reached --strict

clean:
	rm -rf $(BUILD_DIR)
