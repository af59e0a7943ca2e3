# The two everyday commands. Both set up what is missing first.
PRESET ?= default
ARGS ?=

.PHONY: run test deps build format server

deps:
	scripts/install-deps

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/src/halvory $(ARGS)

# The maker's server on 127.0.0.1:8765, where the game's built-in addresses point.
server: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target halvory-server
	./build/$(PRESET)/server/halvory-server $(ARGS)

test: build
	ctest --preset $(PRESET)

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
