# A module for the build machine, read by tree.mk: no target compile.
tree_host := true
include $(tree_mk_dir)/tree_module.mk
tree_host :=
