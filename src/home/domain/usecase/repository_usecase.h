#pragma once

#include "home/domain/repo/home_repository_base.h"

#include <concepts>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

// What every use case is: one repository operation behind `call`. `call` takes the operation's
// arguments, passes them on unchanged and in order, and returns its result; a failure of the
// operation reaches the caller unchanged. A use case holds only its repository, which many use
// cases may share.
template <auto Operation>
class RepositoryUsecase;

template <typename Result, typename... Args, Result (HomeRepositoryBase::*Operation)(Args...)>
class RepositoryUsecase<Operation> {
public:
    explicit RepositoryUsecase(std::shared_ptr<HomeRepositoryBase> repository)
        : repository_(std::move(repository))
    {
        if (!repository_)
            throw std::invalid_argument("A use case needs a repository");
    }
    // Over a repository of its own, such as a HomeRepository over a test's database.
    template <std::derived_from<HomeRepositoryBase> Repository>
    explicit RepositoryUsecase(Repository repository)
        : repository_(std::make_shared<Repository>(std::move(repository)))
    {
    }

    Result call(Args... args) const { return std::invoke(Operation, *repository_, std::forward<Args>(args)...); }

    const std::shared_ptr<HomeRepositoryBase>& repository() const { return repository_; }

private:
    std::shared_ptr<HomeRepositoryBase> repository_;
};
