# Build, test and benchmark entry points.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc 2>/dev/null || echo 4)

# Debian packages the build and the tests need, with a file that shows each is there.
TOOLS := cmake:/usr/bin/cmake g++:/usr/bin/g++ libgtest-dev:/usr/include/gtest/gtest.h libgmock-dev:/usr/include/gmock/gmock.h \
         libbenchmark-dev:/usr/include/benchmark/benchmark.h ghostscript:/usr/bin/gs gfortran:/usr/bin/gfortran

.PHONY: all build test bench asan tools clean run

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# Installs what is missing when run as root; otherwise names it and stops.
tools:
	@missing=""; \
	for t in $(TOOLS); do pkg=$${t%%:*}; file=$${t#*:}; \
	  [ -e "$$file" ] || missing="$$missing $$pkg"; done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages:$$missing (install them with apt-get as root)"; exit 1; \
	  fi; \
	fi

# Builds a layout program and runs it in $(BUILD)/run/<program>/, standard input from /dev/null.
PROG ?= tov6_zuzire
PROGRAMS := tov6_zuzire tov6_vundo tov6_nobs
run:
	@case " $(PROGRAMS) " in *" $(PROG) "*) ;; *) echo "PROG must be one of: $(PROGRAMS)"; exit 1;; esac
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target $(PROG)
	mkdir -p $(BUILD)/run/$(PROG)
	cd $(BUILD)/run/$(PROG) && ../../programs/$(PROG) < /dev/null

test: tools build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks build in a folder of their own, so that $(BUILD) never builds them.
bench: tools
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DOPTICAL_LAYOUT_BENCH=ON -DOPTICAL_LAYOUT_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/number_bench
	$(BENCH_BUILD)/bench/writer_bench
	$(BENCH_BUILD)/bench/plot_bench
	$(BENCH_BUILD)/bench/contour_bench
	$(BENCH_BUILD)/bench/trace_bench
	$(BENCH_BUILD)/bench/reader_bench
	$(BENCH_BUILD)/bench/binding_bench
	$(BENCH_BUILD)/bench/program_bench

asan: tools
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DOPTICAL_LAYOUT_ASAN=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
