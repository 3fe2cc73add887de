# A module of the Android.mk read by tree.mk: printed as PRINT asks.
ifeq ($(PRINT),modules)
$(info module $(LOCAL_MODULE))
$(foreach v,LOCAL_SRC_FILES LOCAL_CFLAGS LOCAL_CPPFLAGS LOCAL_C_INCLUDES,$(info $(v) $(strip $($(v)))))
else ifeq ($(PRINT),commands)
ifneq ($(tree_host),true)
tree_intermediates := out/target/product/generic/obj/$(if $(LOCAL_MODULE_CLASS),$(LOCAL_MODULE_CLASS),MODULE)/$(LOCAL_MODULE)_intermediates
tree_includes := $(LOCAL_C_INCLUDES) $(LOCAL_PATH) $(tree_intermediates)
$(foreach s,$(filter %.cpp,$(LOCAL_SRC_FILES)),$(info $(LOCAL_PATH)/$(s)	$(strip \
    $(addprefix -I ,$(tree_includes)) \
    $(addprefix -isystem ,$(filter-out $(LOCAL_C_INCLUDES),$(TARGET_PROJECT_INCLUDES))) \
    -c $(TARGET_GLOBAL_CFLAGS) $(TARGET_GLOBAL_CPPFLAGS) \
    $(if $(LOCAL_RTTI_FLAG),$(LOCAL_RTTI_FLAG),-fno-rtti) $(LOCAL_CFLAGS) $(LOCAL_CPPFLAGS))))
endif
endif
