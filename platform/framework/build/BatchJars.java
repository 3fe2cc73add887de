// Compiles and packs many small jars in one VM. A build makes some twenty
// phone jars of a few classes each; a VM start for each javac and each jar
// run cost far more than the compiling itself.
//
//   java BatchJars.java LIST
//
// LIST has one jar per line, its fields separated by tabs:
//   OUTPUT.jar  CLASSPATH  SOURCE...
// CLASSPATH is a ':'-separated list, or "-" for none. Every output is
// written whole or not at all; on any error the exit status is 1.

import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarOutputStream;
import java.util.jar.Manifest;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

public class BatchJars {
    public static void main(String[] args) throws IOException {
        if (args.length != 1) {
            System.err.println("usage: java BatchJars.java LIST");
            System.exit(2);
        }
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        if (javac == null) {
            System.err.println("BatchJars: this Java has no compiler (a JDK is needed)");
            System.exit(1);
        }
        try (StandardJavaFileManager files =
                     javac.getStandardFileManager(null, null, StandardCharsets.UTF_8)) {
            for (String line : Files.readAllLines(Paths.get(args[0]), StandardCharsets.UTF_8)) {
                if (line.isEmpty())
                    continue;
                String[] fields = line.split("\t");
                if (fields.length < 3) {
                    System.err.println("BatchJars: a line needs OUTPUT, CLASSPATH and a source: " + line);
                    System.exit(1);
                }
                List<String> sources = Arrays.asList(fields).subList(2, fields.length);
                if (!build(javac, files, Paths.get(fields[0]), fields[1], sources))
                    System.exit(1);
            }
        }
    }

    static boolean build(JavaCompiler javac, StandardJavaFileManager files, Path jar,
                         String classPath, List<String> sources) throws IOException {
        Path classes = Paths.get(jar + ".classes");
        removeTree(classes);
        Files.createDirectories(classes);
        List<String> options = new ArrayList<>(List.of("-d", classes.toString(), "-encoding", "UTF-8"));
        if (!classPath.equals("-"))
            options.addAll(List.of("-classpath", classPath));
        Iterable<? extends JavaFileObject> units =
                files.getJavaFileObjectsFromStrings(sources);
        if (!javac.getTask(null, files, null, options, null, units).call()) {
            System.err.println("BatchJars: " + jar.getFileName() + " did not compile");
            return false;
        }
        Path partial = Paths.get(jar + ".partial");
        writeJar(classes, partial);
        Files.move(partial, jar, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        removeTree(classes);
        return true;
    }

    // Directory entries first, then files, in name order, as the jar tool
    // writes them, so class loaders that look up packages find them.
    static void writeJar(Path classes, Path jar) throws IOException {
        Manifest manifest = new Manifest();
        manifest.getMainAttributes().put(Attributes.Name.MANIFEST_VERSION, "1.0");
        List<Path> entries;
        try (Stream<Path> walk = Files.walk(classes)) {
            entries = walk.filter(p -> !p.equals(classes))
                              .sorted(Comparator.comparing(p -> classes.relativize(p).toString()))
                              .collect(Collectors.toList());
        }
        try (OutputStream out = Files.newOutputStream(jar);
             JarOutputStream jarOut = new JarOutputStream(out, manifest)) {
            for (Path p : entries) {
                String name = classes.relativize(p).toString().replace('\\', '/');
                boolean directory = Files.isDirectory(p);
                jarOut.putNextEntry(new JarEntry(directory ? name + "/" : name));
                if (!directory)
                    Files.copy(p, jarOut);
                jarOut.closeEntry();
            }
        }
    }

    static void removeTree(Path root) throws IOException {
        if (!Files.exists(root))
            return;
        try (Stream<Path> walk = Files.walk(root)) {
            for (Path p : walk.sorted(Comparator.reverseOrder()).collect(Collectors.toList()))
                Files.delete(p);
        }
    }
}
