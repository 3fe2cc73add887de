# The one place that chooses the JDK: OpenJDK 17 unless JAVA_HOME names
# another. Other JDKs may be installed beside it.
if(NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
  set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
if(CMAKE_CROSSCOMPILING)
  # The host's javac and jni.h (the same on every Linux) with the target's
  # JVM from the sysroot.
  get_filename_component(_jdk "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(_jdk "${_jdk}" DIRECTORY)
  get_filename_component(_jdk "${_jdk}" DIRECTORY)
  file(GLOB _jvm "${CMAKE_SYSROOT}/usr/lib/jvm/java-17-openjdk-*/lib/server/libjvm.so")
  set(JAVA_INCLUDE_PATH "${_jdk}/include" CACHE PATH "jni.h")
  set(JAVA_INCLUDE_PATH2 "${_jdk}/include/linux" CACHE PATH "jni_md.h")
  set(JAVA_JVM_LIBRARY "${_jvm}" CACHE FILEPATH "libjvm.so of the target")
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)
# javac runs a few times a build, each on small sources: its own VM
# needs no optimising compiler for that, and it halves javac's CPU time.
list(APPEND CMAKE_JAVA_COMPILE_FLAGS -J-XX:TieredStopAtLevel=1 -J-XX:+UseSerialGC)
