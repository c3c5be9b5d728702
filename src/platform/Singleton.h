#pragma once

// The one shared object of a class T, which derives from TSingleton<T> and
// befriends it when its constructor or destructor is private.
//  Instance()  the object, made by T::MakeInstance() on the first call (and
//              again after a Destroy); null while MakeInstance makes none.
//  Existing()  the object when there is one, else null; never makes one.
//  Destroy()   deletes the object, then forgets it: while its destructor
//              runs, Existing() still names it, so what the members being
//              torn down report back lands in it. Safe with none.
// T may declare its own static MakeInstance (default: `new T()`) to load,
// seed or refuse; Adopt and Release serve a class that makes or drops its
// object by other means. Main thread only.
template <class T>
class TSingleton {
public:
    static T* Instance()
    {
        if (!sObject)
            sObject = T::MakeInstance();
        return sObject;
    }

    static T* Existing() { return sObject; }

    static void Destroy()
    {
        delete sObject;
        sObject = nullptr;
    }

protected:
    TSingleton() = default;
    ~TSingleton() = default;

    static T* MakeInstance() { return new T(); }

    // Makes object (already made, may be null) the one; the one before is
    // deleted first.
    static T* Adopt(T* object)
    {
        Destroy();
        sObject = object;
        return object;
    }

    // Forgets the object without deleting it; the caller owns it.
    static T* Release()
    {
        T* object = sObject;
        sObject = nullptr;
        return object;
    }

private:
    static inline T* sObject = nullptr;
};
