# The everyday commands. Each sets up what is missing first: `run` and `server` only what
# building and running need, `test` the test packages too, `package` the packaging tools.
PRESET ?= default
ARGS ?=
DEPS ?=

.PHONY: run test deps configure build format server package

deps:
	scripts/install-deps $(DEPS)

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET)

run: configure
	cmake --build --preset $(PRESET) --target halvory
	./build/$(PRESET)/src/halvory $(ARGS)

# The maker's server on 127.0.0.1:8765, where the game's built-in addresses point.
server: configure
	cmake --build --preset $(PRESET) --target halvory-server
	./build/$(PRESET)/server/halvory-server $(ARGS)

test: DEPS += --test
test: build
	ctest --preset $(PRESET) --no-tests=error

# The Debian package, build/$(PRESET)/halvory_VERSION_amd64.deb.
package: DEPS += --package
package: configure
	cmake --build --preset $(PRESET) --target halvory halvory-server halvory_docs
	cd build/$(PRESET) && cpack -G DEB

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
