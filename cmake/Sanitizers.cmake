if(SLYR_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined)
elseif(SLYR_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread)
elseif(NOT SLYR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SLYR_SANITIZE must be empty, address or thread")
endif()
if(_san)
  add_compile_options(${_san} -fno-omit-frame-pointer)
  add_link_options(${_san})
endif()

# The environment of the tests that draw with Mesa. Under ThreadSanitizer
# llvmpipe draws on the calling thread: its worker threads take locks in
# code that TSan cannot see into, and report races that are Mesa's own.
set(SLYR_MESA_TEST_ENV "")
if(SLYR_SANITIZE STREQUAL "thread")
  set(SLYR_MESA_TEST_ENV "LP_NUM_THREADS=0")
endif()

# AddressSanitizer's own book of dynamic TLS blocks (kept by intercepting
# __tls_get_addr) goes wrong with this glibc once Mesa's libraries hold
# enough of them: with some numbers of llvmpipe threads LeakSanitizer's
# tracer read a bogus block and died at exit ("Tracer caught signal 11")
# after the test had passed. Without the book the blocks are still found,
# as heap reachable from each thread's vector, so no leak goes unseen.
set(SLYR_ASAN_OPTIONS "intercept_tls_get_addr=0")
if(SLYR_SANITIZE STREQUAL "address")
  set(SLYR_MESA_TEST_ENV "ASAN_OPTIONS=${SLYR_ASAN_OPTIONS}")
endif()
