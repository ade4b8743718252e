# SPDX-License-Identifier: GPL-3.0-or-later
# The two user commands: `make run` and `make test`. Both install what is missing and build first.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
DEB_BUILD ?= build-deb
JOBS ?= $(shell nproc)

.PHONY: run test test-sanitize build fuzz install deb

build:
	scripts/setup.sh $(BUILD)

run: build
	scripts/run-example.sh $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
ifneq ($(filter true 1,$(CI) $(SANITIZE)),)
	$(MAKE) test-sanitize
	$(MAKE) fuzz FUZZ_SECONDS=10
endif

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer. The tests bring
# their own data sets, so the full one is not built again here.
test-sanitize:
	scripts/setup.sh $(ASAN_BUILD) -DLEXMIRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLEXMIRA_BUILD_DATA=OFF
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# Each libFuzzer harness of fuzz/ for FUZZ_SECONDS on its seeds, built with clang (CI: 10 s each).
fuzz: build
	JOBS=$(JOBS) scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installs the build below the prefix it was configured with (CMAKE_INSTALL_PREFIX, /usr/local by
# default; DESTDIR honoured), the data set this build made included.
install: build
	cmake --install $(BUILD)

# The Debian package lexmira_<version>_<arch>.deb in $(DEB_BUILD)/, built for /usr without a data
# set (its postinst builds one), then checked by dpkg-deb and lintian.
deb:
	scripts/setup.sh $(DEB_BUILD) -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
	  -DLEXMIRA_BUILD_DATA=OFF -DLEXMIRA_STARTER_DATA=OFF
	scripts/package-deb.sh $(DEB_BUILD)
