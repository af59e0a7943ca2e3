# The two everyday commands. Both set up what is missing first.
PRESET ?= default
ARGS ?=

.PHONY: run test deps build format

deps:
	scripts/install-deps

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

run: build
	./build/$(PRESET)/src/halvory $(ARGS)

test: build
	ctest --preset $(PRESET)

format:
	find src tests bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i
