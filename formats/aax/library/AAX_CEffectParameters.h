#pragma once
// AAX_CEffectParameters: the library's base of an effect-parameters object. It answers
// the host's calls of AAX_IEffectParameters from its parameter manager, keeps the change
// record and change counter, borrows the host's controller and automation delegate, and
// leaves effect init, chunks and processing to the derived class.
//
// Threads: host calls may come from any thread; the base takes no lock of its own (the
// derived class serialises what it must). Initialize and Uninitialize come from the host's
// main thread while no other call is under way.

#include "formats/aax/host/AAXHostInterface.h"
#include "formats/aax/library/AAX_CParameter.h"
#include "formats/aax/library/CACFUnknown.h"

class AAX_CEffectParameters : public AAX_IEffectParameters, public CACFUnknown
{
public:
    AAX_CEffectParameters() = default;
    ~AAX_CEffectParameters() override;

    // IACFUnknown: kIIDUnknown and kIIDEffectParameters; the last Release deletes.
    AAX_Result QueryInterface(const AAX_GUID& iid, void** out) override;
    uint32_t AddRef() override { return InternalAddRef(); }
    uint32_t Release() override { return InternalRelease(); }

    // Borrows both, then runs EffectInit and answers its result.
    AAX_Result Initialize(AAX_IController* controller, AAX_IAutomationDelegate* automation) override;
    // Forgets the controller and automation delegate.
    AAX_Result Uninitialize() override;
    // Zeroes the block.
    AAX_Result ResetFieldData(int32_t field, void* data, uint32_t size) override;

    AAX_Result GetNumberOfParameters(int32_t* count) override;
    AAX_Result GetParameterIDFromIndex(int32_t index, char* out, int32_t size) override;
    AAX_Result GetParameterName(const char* id, char* out, int32_t size) override;
    AAX_Result GetParameterValueString(const char* id, char* out, int32_t size) override;
    AAX_Result GetParameterNormalizedValue(const char* id, double* value) override;
    AAX_Result GetParameterNumberOfSteps(const char* id, int32_t* steps) override;
    // Stores the value in the parameter, records the change and counts it.
    AAX_Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source) override;
    AAX_Result GetNumberOfChanges(int32_t* count) override;

    // One chunk; the chunk operations themselves are the derived class's
    // (kAAXErrorUnimplemented here).
    AAX_Result GetNumberOfChunks(int32_t* count) override;
    AAX_Result GetChunkIDFromIndex(int32_t index, uint32_t* chunkID) override;
    AAX_Result GetChunkSize(uint32_t chunkID, int32_t* size) override;
    AAX_Result GetChunk(uint32_t chunkID, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(uint32_t chunkID, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, uint8_t* isEqual) override;

    // The identifier of the master bypass parameter.
    static const char* MasterBypassID() { return kMasterBypassID; }

    // The change record of an identifier (false for an unknown one).
    bool IsParameterChanged(const char* id) const;
    const AAX_CParameterManager& ParameterManager() const { return parameterManager; }
    AAX_IController* Controller() const { return controller_; }

protected:
    // Creates the parameters once the controller is known; 0 for success.
    virtual AAX_Result EffectInit() { return kAAXSuccess; }

    // Records an identifier's change flag.
    void SetParameterChanged(const char* id, bool changed);
    // Ask the host to begin an edit, to set a value (it answers with
    // UpdateParameterNormalizedValue), to end an edit. Nothing without an automation
    // delegate.
    void TouchParameter(const char* id);
    void SetParameterNormalizedValue(const char* id, double normalized);
    void ReleaseParameter(const char* id);

    AAX_CParameterManager parameterManager;
    // Reported to the host as its number of changes.
    std::atomic<int32_t> changeCounter{0};

private:
    AAX_IController* controller_ = nullptr;
    AAX_IAutomationDelegate* automation_ = nullptr;
};
